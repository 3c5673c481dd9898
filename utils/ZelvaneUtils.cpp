#include "ZelvaneUtils.h"

namespace quorvel {

namespace {

// Every occurrence, left to right, without overlap and without searching the inserted text again.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    size_t start = 0;
    for (size_t hit; (hit = text.find(from, start)) != std::string_view::npos;
         start = hit + from.size()) {
        result.append(text.substr(start, hit - start));
        result.append(to);
    }
    result.append(text.substr(start));
    return result;
}

}  // namespace

std::string ReflowedText(std::string_view text) {
    // An empty line between paragraphs is parked as CR CR while the other breaks become blanks.
    std::string s = ReplaceAll(text, "\r\n\r\n", "\r\r");
    s = ReplaceAll(s, "\r\n", " ");
    return ReplaceAll(s, "\r\r", "\r\n\r\n");
}

void ReflowMemo(TTextControl& memo) {
    memo.SetText(ReflowedText(memo.Text()));
    if (auto* asMemo = dynamic_cast<TMemo*>(&memo)) asMemo->SetWordWrap(true);
}

void ScrollMemoToTop(TMemo& memo) {
    memo.SetSelStart(0);
    memo.SetSelLength(0);  // also brings the caret, and with it the first line, into view
}

}  // namespace quorvel
