// The memo seen as a list of lines, the model the search command works on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The line behaviour the search command relies on (the window's memo gives it over display rows):
//   - count() leaves out the one empty line that follows a final line break;
//   - line(i) is the line's characters without its break; deleteLine(i) removes it with its break;
//   - append(s) on a text that is empty or ends with a break inserts s + CR LF; otherwise CR LF + s.
//     A string holding line breaks becomes several lines;
//   - text() is the raw contents: lines separated by CR LF, a final CR LF when the last line is
//     ended, no marks for rows made by word wrap.
class MemoLines {
public:
    virtual ~MemoLines() = default;
    virtual int count() const = 0;
    virtual std::string line(int i) const = 0;
    virtual void deleteLine(int i) = 0;
    // Deletes the lines from `first` to the last, as deleting them one at a time from the last
    // up would; a memo that can cut its text in one go does so.
    virtual void deleteLinesFrom(int first) {
        for (int i = count() - 1; i >= first && i >= 0; --i) deleteLine(i);
    }
    virtual void append(std::string_view s) = 0;
    virtual std::string text() const = 0;
    virtual void clear() = 0;
};

// A memo without word wrap: each hard line is one line. CR LF, a lone LF and a lone CR all end a
// line; text() writes CR LF. Used by the command-line tool and the tests.
class TextMemo : public MemoLines {
public:
    TextMemo() = default;
    explicit TextMemo(std::string_view text) { setText(text); }
    void setText(std::string_view text);

    int count() const override { return static_cast<int>(lines_.size()); }
    std::string line(int i) const override { return lines_.at(static_cast<size_t>(i)); }
    void deleteLine(int i) override;
    void append(std::string_view s) override;
    std::string text() const override;
    void clear() override;

private:
    std::vector<std::string> lines_;
    bool lastEnded_ = false;  // whether the last line has its own line break
};

// Splits text into lines at CR LF, LF or CR; `ended` tells whether the text ended with a break.
std::vector<std::string> SplitLines(std::string_view text, bool& ended);

}  // namespace quorvel
