#include "memo_lines.h"

#include <iterator>

namespace quorvel {

std::vector<std::string> SplitLines(std::string_view text, bool& ended) {
    std::vector<std::string> lines;
    ended = false;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
            ended = true;
        } else {
            ++i;
            ended = false;
        }
    }
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
        ended = false;
    }
    return lines;
}

void TextMemo::setText(std::string_view text) { lines_ = SplitLines(text, lastEnded_); }

void TextMemo::deleteLine(int i) {
    if (i < 0 || i >= count()) return;
    const bool isLast = i == count() - 1;
    lines_.erase(lines_.begin() + i);
    // Removing the unended last line leaves the break before it, so the text stays ended.
    if (isLast && !lines_.empty()) lastEnded_ = true;
    if (lines_.empty()) lastEnded_ = false;
}

void TextMemo::append(std::string_view s) {
    bool sEnded = false;
    std::vector<std::string> added = SplitLines(s, sEnded);
    const bool textEnded = lines_.empty() || lastEnded_;
    lines_.insert(lines_.end(), std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
    if (textEnded) {
        // text + s + CR LF: a string that is empty or ends with a break leaves an empty line.
        if (s.empty() || sEnded) lines_.emplace_back();
        lastEnded_ = true;
    } else {
        // text + CR LF + s: the break ends the old last line; s decides whether the text is ended.
        lastEnded_ = s.empty() || sEnded;
    }
}

std::string TextMemo::text() const {
    std::string out;
    size_t size = 0;
    for (const std::string& l : lines_) size += l.size() + 2;
    out.reserve(size);
    for (size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i];
        if (i + 1 < lines_.size() || lastEnded_) out += "\r\n";
    }
    return out;
}

void TextMemo::clear() {
    lines_.clear();
    lastEnded_ = false;
}

}  // namespace quorvel
