// The line rules every MemoLines keeps, as one table of named cases. The engine's TextMemo and
// the window's memo both run it, so the two cannot drift apart.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "memo_lines.h"

namespace quorvel::contract {

enum class Edit { None, Append, DeleteLine, DeleteLinesFrom, Clear };

struct MemoCase {
    const char* name;
    const char* before;  // the memo's text to start with
    Edit edit;
    const char* appended;  // for Append
    int index;             // for DeleteLine and DeleteLinesFrom
    const char* after;     // text() afterwards
    std::vector<std::string> lines;  // the lines afterwards
};
inline void PrintTo(const MemoCase& c, std::ostream* os) { *os << c.name; }

inline const std::vector<MemoCase>& MemoCases() {
    using E = Edit;
    static const std::vector<MemoCase> cases = {
        // count() leaves out the one empty line after a final break.
        {"empty", "", E::None, "", 0, "", {}},
        {"one_unended", "a", E::None, "", 0, "a", {"a"}},
        {"one_ended", "a\r\n", E::None, "", 0, "a\r\n", {"a"}},
        {"empty_line_after_one", "a\r\n\r\n", E::None, "", 0, "a\r\n\r\n", {"a", ""}},
        {"only_a_break", "\r\n", E::None, "", 0, "\r\n", {""}},
        {"lf_and_cr_end_lines", "a\nb\rc\r\nd", E::None, "", 0, "a\r\nb\r\nc\r\nd",
         {"a", "b", "c", "d"}},
        // append(s): s + CR LF on an empty or ended text, else CR LF + s.
        {"append_to_empty", "", E::Append, "x", 0, "x\r\n", {"x"}},
        {"append_to_ended", "a\r\n", E::Append, "x", 0, "a\r\nx\r\n", {"a", "x"}},
        {"append_to_unended", "a", E::Append, "x", 0, "a\r\nx", {"a", "x"}},
        {"append_empty_adds_empty_line", "a\r\n", E::Append, "", 0, "a\r\n\r\n", {"a", ""}},
        {"append_empty_to_unended_ends_it", "a", E::Append, "", 0, "a\r\n", {"a"}},
        {"append_empty_to_empty", "", E::Append, "", 0, "\r\n", {""}},
        {"append_lines", "a\r\n", E::Append, "x\r\ny", 0, "a\r\nx\r\ny\r\n", {"a", "x", "y"}},
        {"append_ended_line", "a\r\n", E::Append, "x\r\n", 0, "a\r\nx\r\n\r\n", {"a", "x", ""}},
        {"append_lf_and_cr", "a\r\n", E::Append, "x\ny\rz", 0, "a\r\nx\r\ny\r\nz\r\n",
         {"a", "x", "y", "z"}},
        // deleteLine(i) takes the line's break with it; an unended last line has none.
        {"delete_middle", "a\r\nb\r\nc\r\n", E::DeleteLine, "", 1, "a\r\nc\r\n", {"a", "c"}},
        {"delete_unended_last", "a\r\nb", E::DeleteLine, "", 1, "a\r\n", {"a"}},
        {"delete_only", "a\r\n", E::DeleteLine, "", 0, "", {}},
        {"delete_the_empty_line_after_the_end", "a\r\n", E::DeleteLine, "", 1, "a\r\n", {"a"}},
        {"delete_past_the_end", "", E::DeleteLine, "", 5, "", {}},
        // deleteLinesFrom(i) leaves what deleting from the last line up to line i leaves.
        {"cut_from_second", "a\r\nb\r\nc", E::DeleteLinesFrom, "", 1, "a\r\n", {"a"}},
        {"cut_everything", "a\r\nb\r\n", E::DeleteLinesFrom, "", 0, "", {}},
        {"cut_empty_last_line", "a\r\n\r\n", E::DeleteLinesFrom, "", 1, "a\r\n", {"a"}},
        {"cut_past_the_end", "only", E::DeleteLinesFrom, "", 1, "only", {"only"}},
        {"cut_at_separator", "sentence\r\n\r\n********\r\nhelp\r\n\r\nmore\r\n",
         E::DeleteLinesFrom, "", 2, "sentence\r\n\r\n", {"sentence", ""}},
        {"clear", "a\r\nb\r\n", E::Clear, "", 0, "", {}},
    };
    return cases;
}

inline void ApplyEdit(MemoLines& memo, const MemoCase& c) {
    switch (c.edit) {
        case Edit::None: break;
        case Edit::Append: memo.append(c.appended); break;
        case Edit::DeleteLine: memo.deleteLine(c.index); break;
        case Edit::DeleteLinesFrom: memo.deleteLinesFrom(c.index); break;
        case Edit::Clear: memo.clear(); break;
    }
}

inline std::vector<std::string> LinesOf(const MemoLines& memo) {
    std::vector<std::string> lines;
    for (int i = 0; i < memo.count(); ++i) lines.push_back(memo.line(i));
    return lines;
}

// For INSTANTIATE_TEST_SUITE_P: each case named by its own name.
inline std::string CaseName(const ::testing::TestParamInfo<MemoCase>& info) {
    return info.param.name;
}

}  // namespace quorvel::contract
