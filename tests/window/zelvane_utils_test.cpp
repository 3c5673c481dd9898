// ReflowMemo and ScrollMemoToTop.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include <string>

#include "ZelvaneUtils.h"

namespace quorvel {
namespace {

// A text control that is not a memo: it only holds its text.
class PlainTextControl : public TTextControl {
public:
    std::string Text() const override { return text; }
    void SetText(std::string_view t) override { text = t; }
    std::string text;
};

// A subclass with nothing of its own, to check that ReflowMemo accepts any TMemo through
// dynamic_cast and not just the exact class.
class DerivedMemo : public TMemo {};

struct ReflowCase {
    const char* name;
    const char* before;
    const char* after;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in ReflowCase's namespace; a
// failure then prints the case name instead of the struct's bytes.
void PrintTo(const ReflowCase& c, std::ostream* os) { *os << c.name; }

class ReflowTest : public ::testing::TestWithParam<ReflowCase> {};

TEST_P(ReflowTest, JoinsLinesIntoParagraphs) {
    PlainTextControl control;
    control.text = GetParam().before;
    ReflowMemo(control);
    EXPECT_EQ(control.text, GetParam().after);
}

// Pairs of breaks are matched from the left before single ones. In two_empty_lines the first two
// of the three breaks are kept as a pair and the third turns into a blank, which is why the second
// paragraph starts with one.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReflowTest,
    ::testing::Values(
        ReflowCase{"paragraphs", "a\r\nb\r\n\r\nc", "a b\r\n\r\nc"},
        ReflowCase{"two_empty_lines", "a\r\n\r\n\r\nb", "a\r\n\r\n b"},
        ReflowCase{"single_final_break", "a\r\nb\r\n", "a b "},
        ReflowCase{"empty_line_at_end", "a\r\nb\r\n\r\n", "a b\r\n\r\n"},
        ReflowCase{"line_ending_with_blank", "a \r\nb", "a  b"},
        ReflowCase{"cr_cr_already_there", "a\r\rb", "a\r\n\r\nb"},
        ReflowCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReflowMemo, SwitchesWordWrapOnForMemosOnly) {
    TMemo memo;
    memo.SetWordWrap(false);
    memo.SetText("a\r\nb\r\n\r\nc\r\n\r\n");
    ReflowMemo(memo);
    EXPECT_EQ(memo.text(), "a b\r\n\r\nc\r\n\r\n");
    EXPECT_TRUE(memo.WordWrap());

    // This memo stays empty, because the switch to word wrap depends on the control's type and not
    // on its text.
    DerivedMemo derived;
    derived.SetWordWrap(false);
    ReflowMemo(derived);
    EXPECT_TRUE(derived.WordWrap());

    PlainTextControl other;
    other.text = "x\r\ny";
    ReflowMemo(other);  // no memo: only the text changes
    EXPECT_EQ(other.text, "x y");
}

TEST(ScrollMemoToTop, PutsTheCaretAtTheStartAndTheFirstLineInView) {
    TMemo memo;
    memo.resize(200, 100);
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
    memo.SetText(text);
    memo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    memo.SetSelStart(500);
    memo.SetSelLength(40);
    memo.verticalScrollBar()->setValue(memo.verticalScrollBar()->maximum());
    // Without a start that is really scrolled down, the check for 0 below would pass even if
    // ScrollMemoToTop did nothing.
    ASSERT_GT(memo.verticalScrollBar()->value(), 0);

    ScrollMemoToTop(memo);
    EXPECT_EQ(memo.SelStart(), 0);
    EXPECT_EQ(memo.SelLength(), 0);
    EXPECT_EQ(memo.verticalScrollBar()->value(), 0);
    EXPECT_EQ(memo.text(), text);
}

}  // namespace
}  // namespace quorvel
