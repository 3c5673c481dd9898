// The memo text helpers: reflowing hand-broken lines into paragraphs, and scrolling to the start.
#pragma once

#include <string>
#include <string_view>

#include "memo.h"
#include "text_control.h"

namespace quorvel {

// Turns text whose lines were broken by hand into paragraphs the memo wraps by itself: line breaks
// inside a paragraph become one blank, paragraphs stay apart by one empty line. Replaces the
// control's whole text; a TMemo (or a class derived from it) also gets its word wrap switched on.
void ReflowMemo(TTextControl& memo);

// The text ReflowMemo writes back for `text` (lines separated by CR LF).
std::string ReflowedText(std::string_view text);

// Caret before the first character, nothing selected, the first line in view.
void ScrollMemoToTop(TMemo& memo);

}  // namespace quorvel
