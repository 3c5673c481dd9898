/*
 * Runs each shared contract case through a memo, comparing both the whole text and its split into
 * lines, then checks that cutting off a tail in one call matches removing its lines singly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "memo_lines.h"
#include "memo_lines_contract.h"

namespace quorvel {
namespace {

using contract::MemoCase;

class TextMemoContract : public ::testing::TestWithParam<MemoCase> {};

TEST_P(TextMemoContract, KeepsTheLineRules) {
    const MemoCase& c = GetParam();
    TextMemo memo(c.before);
    contract::ApplyEdit(memo, c);
    EXPECT_EQ(memo.text(), c.after);
    EXPECT_EQ(contract::LinesOf(memo), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Contract, TextMemoContract, ::testing::ValuesIn(contract::MemoCases()),
                         contract::CaseName);

TEST(TextMemo, DeletingFromALineEqualsDeletingEachFromTheLast) {
    for (const char* text : {"a\r\nb\r\nc", "a\r\nb\r\n", "a\r\n\r\n", "only", ""}) {
        const int rows = TextMemo(text).count();
        // The last pass starts one past the final line, so neither memo may change.
        for (int first = 0; first <= rows; ++first) {
            TextMemo oneByOne(text), inOneGo(text);
            // Going upward from the last line keeps the lower indices valid.
            for (int i = oneByOne.count() - 1; i >= first; --i) oneByOne.deleteLine(i);
            inOneGo.deleteLinesFrom(first);
            EXPECT_EQ(inOneGo.text(), oneByOne.text()) << text << " from line " << first;
        }
    }
}

}  // namespace
}  // namespace quorvel
