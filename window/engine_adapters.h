// Where the window meets the engine: the memo's display rows as the engine's lines, and the
// user's regional separators as the engine's number format. The platform layer below knows
// nothing of the engine; this is the one place the two vocabularies are translated.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "desktop.h"
#include "memo.h"
#include "memo_lines.h"
#include "number_format.h"

namespace quorvel {

// A memo's display rows as the lines the search command works on (see TMemo for the rules the
// rows follow, which are the ones MemoLines asks for).
class TMemoLines final : public MemoLines {
public:
    explicit TMemoLines(TMemo& memo) : memo_(memo) {}

    int count() const override { return memo_.count(); }
    std::string line(int i) const override { return memo_.line(i); }
    void deleteLine(int i) override { memo_.deleteLine(i); }
    void deleteLinesFrom(int first) override { memo_.deleteLinesFrom(first); }
    void append(std::string_view s) override { memo_.append(s); }
    std::string text() const override { return memo_.text(); }
    void clear() override { memo_.clear(); }

private:
    TMemo& memo_;
};

inline NumberFormat UserNumberFormat() {
    NumberSeparators separators = UserNumberSeparators();
    return NumberFormat{std::move(separators.thousands), std::move(separators.decimal)};
}

}  // namespace quorvel
