#pragma once

#include <string_view>

namespace quorvel {

// Where the engine sends a message for the user (the window shows a modal box; the command-line
// tool writes a line to standard error; tests record it).
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(std::string_view text) = 0;
};

}  // namespace quorvel
