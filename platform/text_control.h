// The common ground of the window's text controls: a whole text that can be read and replaced.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// A control holding text, seen as one string with CR LF between lines (UTF-8).
// The memo (TMemo) is one kind; ReflowMemo tells it apart from the others.
class TTextControl {
public:
    virtual ~TTextControl() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(std::string_view text) = 0;
};

}  // namespace quorvel
