// The memo's line model over its display rows, against a real, shown memo.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <string>

#include "engine_adapters.h"
#include "memo.h"
#include "memo_lines_contract.h"
#include "window_test_support.h"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using testing::LinesOf;

class MemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(14);
        memo.setFont(font);
        memo.resize(220, 160);
        memo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    }
    TMemo memo;
};

std::string Joined(const TMemo& memo, int from, int to) {
    std::string joined;
    for (int i = from; i < to; ++i) joined += memo.line(i);
    return joined;
}

const std::string LongParagraph =
    "A paragraph much wider than the memo,  with two blanks here and there,  and a "
    "few words more so that it needs several rows to show it all; "
    "Pneumonoultramicroscopicsilicovolcanoconiosisandevenlongerthanthememoitself ends it.";

TEST_F(MemoTest, WrappedParagraphIsSeveralLinesThatJoinBack) {
    memo.SetText(LongParagraph + "\r\nshort\r\n");
    const int rows = memo.count();
    ASSERT_GE(rows, 4);
    EXPECT_EQ(Joined(memo, 0, rows - 1), LongParagraph);
    EXPECT_EQ(memo.line(rows - 1), "short");
    EXPECT_EQ(memo.text(), LongParagraph + "\r\nshort\r\n");  // no marks where rows wrap

    // A wider memo has fewer rows of the same paragraph; no wrap makes it one line.
    memo.resize(600, 160);
    QCoreApplication::processEvents();
    EXPECT_LT(memo.count(), rows);
    EXPECT_EQ(Joined(memo, 0, memo.count() - 1), LongParagraph);
    memo.SetWordWrap(false);
    EXPECT_THAT(LinesOf(memo), ElementsAre(LongParagraph, "short"));
}

// Cutting the memo from a row in one go leaves what deleting the rows one by one, from the last
// up, leaves: also from a row that word wrap made, and before or after a final break.
TEST_F(MemoTest, DeletingFromALineEqualsDeletingEachFromTheLast) {
    for (const std::string& text : {LongParagraph + "\r\nshort\r\n\r\ntail", LongParagraph + "\r\n",
                                    std::string("a\r\nb\r\n"), std::string("only")}) {
        memo.SetText(text);
        const int rows = memo.count();
        for (int first = 0; first <= rows; ++first) {
            memo.SetText(text);
            for (int i = memo.count() - 1; i >= first; --i) memo.deleteLine(i);
            const std::string oneByOne = memo.text();
            memo.SetText(text);
            memo.deleteLinesFrom(first);
            EXPECT_EQ(memo.text(), oneByOne) << text << " from row " << first;
        }
    }
}

// The window's memo, through the adapter the search command drives, keeps the same line rules as
// the engine's plain model.
class MemoContract : public MemoTest, public ::testing::WithParamInterface<contract::MemoCase> {};

TEST_P(MemoContract, KeepsTheLineRules) {
    const contract::MemoCase& c = GetParam();
    memo.SetText(c.before);
    TMemoLines lines(memo);
    contract::ApplyEdit(lines, c);
    EXPECT_EQ(lines.text(), c.after);
    EXPECT_EQ(contract::LinesOf(lines), c.lines);
    EXPECT_EQ(memo.line(memo.count()), "") << "past the last line";
}

INSTANTIATE_TEST_SUITE_P(Contract, MemoContract, ::testing::ValuesIn(contract::MemoCases()),
                         contract::CaseName);

TEST_F(MemoTest, LinesOutOfRangeAreLeftAlone) {
    memo.SetText("a\r\n");
    memo.deleteLine(-1);
    memo.deleteLine(1);
    EXPECT_EQ(memo.text(), "a\r\n");
    EXPECT_EQ(memo.line(-1), "");
}

TEST_F(MemoTest, DeletingAWrappedRowRemovesOnlyItsCharacters) {
    memo.SetText(LongParagraph + "\r\nnext\r\n");
    ASSERT_GE(memo.count(), 4);
    const std::string first = memo.line(0);
    const std::string second = memo.line(1);
    memo.deleteLine(1);
    const std::string rest = LongParagraph.substr(first.size() + second.size());
    EXPECT_EQ(memo.text(), first + rest + "\r\nnext\r\n");
}

TEST_F(MemoTest, CuttingFromTheEndKeepsTheLinesAbove) {
    // The search command's cut: delete from the last line up to the separator.
    memo.SetText("sentence\r\n\r\n********\r\n" + LongParagraph + "\r\n\r\nmore\r\n");
    for (int i = memo.count() - 1; i >= 2; --i) memo.deleteLine(i);
    EXPECT_EQ(memo.text(), "sentence\r\n\r\n");
}

// The rows are remembered between calls; a larger font wraps the same text into more rows, and
// the rows read afterwards must be those.
TEST_F(MemoTest, RowsFollowAFontChange) {
    memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);  // the same width before and after
    memo.SetText(LongParagraph + "\r\nshort\r\n");
    const int smallRows = memo.count();
    QFont larger = memo.font();
    larger.setPixelSize(28);
    memo.setFont(larger);

    TMemo fresh;
    fresh.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fresh.setFont(larger);
    fresh.resize(memo.size());
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    fresh.SetText(memo.text());
    EXPECT_GT(memo.count(), smallRows);
    EXPECT_EQ(LinesOf(memo), LinesOf(fresh));
}

TEST_F(MemoTest, OddTextIsKeptWithoutHarm) {
    const std::string withNul("a\0b\r\nc", 6);
    memo.SetText(withNul);
    EXPECT_EQ(memo.text(), withNul);
    EXPECT_EQ(memo.count(), 2);

    // Bytes that are not UTF-8 cannot live in a text control; they become U+FFFD.
    memo.SetText("x\xff y");
    EXPECT_EQ(memo.text(), "x\xef\xbf\xbd y");

    const std::string umlauts = "Gr\xc3\xb6\xc3\x9f" "e __ E's";
    memo.SetText(umlauts);
    EXPECT_EQ(memo.line(0), umlauts);

    std::string big;
    for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + " with some words\r\n";
    memo.SetText(big);
    EXPECT_GE(memo.count(), 20000);
    EXPECT_EQ(memo.text(), big);
    memo.append("end");
    EXPECT_EQ(memo.line(memo.count() - 1), "end");
}

TEST_F(MemoTest, ClickInsideTheTextIsReported) {
    QSignalSpy clicks(&memo, &TMemo::clicked);
    QTest::mouseClick(memo.viewport(), Qt::LeftButton);
    QTest::mouseClick(memo.viewport(), Qt::RightButton);
    EXPECT_EQ(clicks.count(), 1);
}

}  // namespace
}  // namespace quorvel
