#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "memo_lines.h"

namespace quorvel {
namespace {

std::vector<std::string> Lines(const MemoLines& memo) {
    std::vector<std::string> out;
    for (int i = 0; i < memo.count(); ++i) out.push_back(memo.line(i));
    return out;
}

TEST(TextMemo, CountLeavesOutTheLineAfterAFinalBreak) {
    EXPECT_EQ(TextMemo("").count(), 0);
    EXPECT_EQ(TextMemo("a").count(), 1);
    EXPECT_EQ(TextMemo("a\r\n").count(), 1);
    EXPECT_EQ(TextMemo("a\r\n\r\n").count(), 2);
    EXPECT_THAT(Lines(TextMemo("a\nb\rc\r\nd")), ::testing::ElementsAre("a", "b", "c", "d"));
}

struct AppendCase {
    const char* name;
    const char* before;
    const char* appended;
    const char* after;
};
void PrintTo(const AppendCase& c, std::ostream* os) { *os << c.name; }

class TextMemoAppendTest : public ::testing::TestWithParam<AppendCase> {};

TEST_P(TextMemoAppendTest, FollowsTheAppendRule) {
    TextMemo memo(GetParam().before);
    memo.append(GetParam().appended);
    EXPECT_EQ(memo.text(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TextMemoAppendTest,
    ::testing::Values(AppendCase{"to_empty", "", "x", "x\r\n"},
                      AppendCase{"to_ended", "a\r\n", "x", "a\r\nx\r\n"},
                      AppendCase{"to_unended", "a", "x", "a\r\nx"},
                      AppendCase{"empty_to_ended_adds_empty_line", "a\r\n", "", "a\r\n\r\n"},
                      AppendCase{"empty_to_unended_only_ends_it", "a", "", "a\r\n"},
                      AppendCase{"empty_to_empty", "", "", "\r\n"},
                      AppendCase{"text_with_breaks", "a\r\n", "x\r\ny\r\n", "a\r\nx\r\ny\r\n\r\n"},
                      AppendCase{"lf_breaks_become_crlf", "", "x\ny", "x\r\ny\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextMemo, DeleteRemovesTheLineWithItsBreak) {
    TextMemo memo("a\r\nb\r\nc");
    memo.deleteLine(1);
    EXPECT_EQ(memo.text(), "a\r\nc");
    memo.deleteLine(1);
    EXPECT_EQ(memo.text(), "a\r\n");
    EXPECT_EQ(memo.count(), 1);
    memo.deleteLine(0);
    EXPECT_EQ(memo.text(), "");
    memo.deleteLine(5);  // out of range: nothing happens
    EXPECT_EQ(memo.count(), 0);
}

TEST(TextMemo, DeletingFromALineEqualsDeletingEachFromTheLast) {
    for (const char* text : {"a\r\nb\r\nc", "a\r\nb\r\n", "a\r\n\r\n", "only", ""}) {
        const int rows = TextMemo(text).count();
        for (int first = 0; first <= rows; ++first) {
            TextMemo oneByOne(text), inOneGo(text);
            for (int i = oneByOne.count() - 1; i >= first; --i) oneByOne.deleteLine(i);
            inOneGo.deleteLinesFrom(first);
            EXPECT_EQ(inOneGo.text(), oneByOne.text()) << text << " from line " << first;
        }
    }
}

TEST(TextMemo, ClearEmpties) {
    TextMemo memo("a\r\nb\r\n");
    memo.clear();
    EXPECT_EQ(memo.text(), "");
    EXPECT_EQ(memo.count(), 0);
}

}  // namespace
}  // namespace quorvel
