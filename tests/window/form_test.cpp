// TForm1 as designed: controls, layout, memo content, samples, picture, footer, keyboard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFontInfo>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <string>

#include "U_Quorvel.h"
#include "ZelvaneUtils.h"
#include "jpeg_picture.h"
#include "puzzle_picture.h"
#include "window_test_support.h"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::HardLines;
using testing::MessageRecorder;

// The row a sample click puts below the copied text. It has more than eight asterisks in a row, so
// a search takes it as the separator.
const std::string Row41(41, '*');

// gtest builds a new fixture, and so a new form, for each test; edits made in one test cannot
// reach the next.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.show();
        form.activateWindow();
        // Keyboard focus needs an active window. If the window does not become active in time,
        // this fatal failure keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    TForm1 form{DesignPixelsPerInch};
};

struct Placement {
    const char* name;
    QRect geometry;
};

TEST_F(FormTest, EveryControlHasItsNameAndPlaceAt120Dpi) {
    EXPECT_EQ(form.size(), QSize(1064, 702));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quorvel  Version 2.3"));
    // Geometry is relative to the parent. Panel1 sits at 0,0, so its children's numbers are window
    // coordinates as well. Panel and footer fill the form exactly: 679 + 23 = 702.
    const Placement placements[] = {
        {"StaticText1", {0, 679, 1064, 23}}, {"Panel1", {0, 0, 1064, 679}},
        {"Image1", {712, 64, 337, 481}},     {"Label1", {744, 16, 273, 41}},
        {"SearchBtn", {20, 371, 285, 29}},   {"Memo1", {33, 22, 664, 339}},
        {"Memo2", {32, 448, 465, 49}},       {"Memo4", {32, 504, 465, 49}},
        {"Memo5", {32, 560, 465, 65}},
    };
    for (const Placement& p : placements) {
        const auto* control = form.findChild<QWidget*>(QString::fromLatin1(p.name));
        ASSERT_NE(control, nullptr) << p.name;
        EXPECT_EQ(control->geometry(), p.geometry) << p.name;
    }
    // The two labels that size themselves to their text, on one line.
    for (QLabel* label : {form.Label2, form.Label3}) {
        // Their size depends on the font's metrics, so it is compared with the size hint and only
        // the positions below are fixed numbers.
        EXPECT_EQ(label->size(), label->sizeHint()) << ToUtf8(label->objectName());
        EXPECT_LT(label->height(), 2 * label->fontMetrics().height());
    }
    EXPECT_EQ(form.Label2->pos(), QPoint(24, 424));
    EXPECT_EQ(form.Label3->pos(), QPoint(32, 632));

    const QWidget* members[] = {form.StaticText1, form.Panel1, form.SearchBtn, form.Memo1,
                                form.Image1,      form.Label1, form.Label2,    form.Memo2,
                                form.Memo4,       form.Memo5,  form.Label3};
    // Each member pointer must be the very widget that a search by its object name finds, and each
    // needs an accessible name for screen readers. Except for the footer and the panel itself, all
    // sit directly on Panel1.
    for (const QWidget* member : members) {
        EXPECT_EQ(form.findChild<QWidget*>(member->objectName()), member);
        EXPECT_FALSE(member->accessibleName().isEmpty()) << ToUtf8(member->objectName());
        if (member != form.StaticText1 && member != form.Panel1) {
            EXPECT_EQ(member->parentWidget(), form.Panel1) << ToUtf8(member->objectName());
        }
    }
}

TEST_F(FormTest, TextsFontsColoursAndPointers) {
    // Either family passes, because a system without Arial may substitute Liberation Sans.
    const QStringList families = {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};
    struct Look { QWidget* control; int height; bool bold; };
    const Look looks[] = {
        {&form, 14, false},         {form.StaticText1, 17, true}, {form.Label1, 17, true},
        {form.Label2, 14, false},   {form.Label3, 23, true},      {form.SearchBtn, 23, false},
        {form.Memo1, 17, true},     {form.Memo2, 14, false},      {form.Memo4, 14, false},
        {form.Memo5, 14, false},
    };
    for (const Look& look : looks) {
        const QString name = look.control->objectName();
        // QFontInfo reports the font really in use, while QFont would only repeat the family that
        // was asked for.
        EXPECT_TRUE(families.contains(QFontInfo(look.control->font()).family())) << ToUtf8(name);
        EXPECT_EQ(look.control->font().pixelSize(), look.height) << ToUtf8(name);
        EXPECT_EQ(look.control->font().bold(), look.bold) << ToUtf8(name);
    }
    EXPECT_TRUE(form.StaticText1->font().underline());
    EXPECT_EQ(form.StaticText1->text().toStdString(), FooterCredit);
    // The mask leaves out the other alignment flags, which this test does not fix.
    EXPECT_EQ(form.StaticText1->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(form.StaticText1->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(form.StaticText1->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(form.Label3->palette().color(QPalette::WindowText), QColor(128, 0, 128));
    EXPECT_EQ(form.Memo1->palette().color(QPalette::Base), QColor(255, 255, 221));
    EXPECT_EQ(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));

    EXPECT_EQ(form.Label1->text(),
              QStringLiteral("Click the image to solve this Mensa Puzzle Calendar  entry."));
    EXPECT_TRUE(form.Label1->wordWrap());
    EXPECT_EQ(form.Label2->text(),
              QStringLiteral("Click to move these to the input area above for analysis."));
    EXPECT_EQ(form.Label3->text(), QStringLiteral("Statistics display here"));
    EXPECT_EQ(form.SearchBtn->text(), QStringLiteral("Search for solutions"));

    // The bar takes its width from the memo even when the text is short, so the wrap width does
    // not change as results are added.
    EXPECT_EQ(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    for (TMemo* sample : {form.Memo2, form.Memo4, form.Memo5}) {
        EXPECT_EQ(sample->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(sample->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    for (TMemo* memo : {form.Memo1, form.Memo2, form.Memo4, form.Memo5})
        EXPECT_TRUE(memo->WordWrap()) << ToUtf8(memo->objectName());
    // Memo4 and Memo5 accept typing, and a click copies their edited text; only Memo2 is fixed.
    EXPECT_TRUE(form.Memo2->isReadOnly());
    EXPECT_FALSE(form.Memo4->isReadOnly());
    EXPECT_FALSE(form.Memo5->isReadOnly());
}

TEST_F(FormTest, TabOrderRunsFromTheButtonThroughTheMemos) {
    std::vector<std::string> order;
    QWidget* w = form.SearchBtn;
    // The focus chain also holds widgets that Tab does not stop at, so the inner loop skips ahead
    // to the next one that takes Tab. The step in the loop header then moves past the widget just
    // recorded.
    for (int i = 0; i < 5; ++i, w = w->nextInFocusChain()) {
        while (!(w->focusPolicy() & Qt::TabFocus)) w = w->nextInFocusChain();
        order.push_back(ToUtf8(w->objectName()));
    }
    EXPECT_THAT(order, ElementsAre("SearchBtn", "Memo1", "Memo2", "Memo4", "Memo5"));
    EXPECT_EQ(form.StaticText1->focusPolicy(), Qt::NoFocus);
}

TEST_F(FormTest, FormCreateLeavesTheHelpAsParagraphs) {
    const auto& design = Memo1DesignLines();
    // Fatal, because the fixed indexes below reach up to 21.
    ASSERT_EQ(design.size(), 23u);
    EXPECT_EQ(design[2], std::string(71, '*'));
    EXPECT_EQ(design[21], "Click the other samples below to replace the initial test sentence.");
    std::string first, second;
    for (size_t i = 4; i <= 8; ++i) first += (i > 4 ? " " : "") + std::string(design[i]);
    for (size_t i = 10; i <= 19; ++i) second += (i > 10 ? " " : "") + std::string(design[i]);

    EXPECT_THAT(HardLines(form.Memo1->text()),
                ElementsAre("This sentence contains _____ T's,  ____ N's and ____ vowels.", "",
                            std::string(71, '*'), "", first, "", second, "",
                            "Click the other samples below to replace the initial test sentence.",
                            ""));
    EXPECT_THAT(form.Memo1->text(), ::testing::EndsWith("sentence.\r\n\r\n"));
    EXPECT_THAT(second, HasSubstr("\"zero\" (probably never used) to \"ninetynine\""));
    EXPECT_THAT(second, HasSubstr("\" X's\""));
    // count() includes the lines made by wrapping, so it must exceed the 10 hard lines.
    EXPECT_GT(form.Memo1->count(), 10) << "the long paragraphs wrap at the memo's width";
}

struct SampleCase {
    const char* name;
    // A pointer to member, since the parameters are created before any form exists; the test
    // applies it to its own form.
    TMemo* TForm1::*sample;
    std::vector<std::string> lines;
};
void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base next to FormTest's.
class SampleClickTest : public FormTest, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(SampleClickTest, CopiesTheSampleAndARowIntoTheInputMemo) {
    TMemo* sample = form.*GetParam().sample;
    // A text edit receives its mouse events through the viewport, so the click goes there and not
    // to the memo itself.
    QTest::mouseClick(sample->viewport(), Qt::LeftButton);
    EXPECT_EQ(HardLines(form.Memo1->text()), GetParam().lines);
    EXPECT_THAT(form.Memo1->text(), ::testing::EndsWith(Row41 + "\r\n"));
    // The statistics and the button's caption stay as they were: copying a sample does not start a
    // search.
    EXPECT_EQ(form.Label3->text(), QStringLiteral("Statistics display here"));
    EXPECT_EQ(form.SearchBtn->text(), QStringLiteral("Search for solutions"));
}

// Blanks at line ends are part of the expected text, as in "in this ". Memo4 has two empty lines
// above the row where the other two samples have one.
INSTANTIATE_TEST_SUITE_P(
    Samples, SampleClickTest,
    ::testing::Values(
        SampleCase{"Memo2", &TForm1::Memo2,
                   {"This sentence contains __I's, __ T's and __ S's.", "", Row41}},
        SampleCase{"Memo4", &TForm1::Memo4,
                   {"Count the   __ a's ,  __ vowels, __ 'I's, and ___ consonants in this ",
                    "sentence.", "", "", Row41}},
        SampleCase{"Memo5", &TForm1::Memo5,
                   {"Here's a program to investigate autograms.  It has __ A's,, __ B's, , ",
                    "__ C's, , __ D's,  and __ E's along with lots of other letters.", "",
                    Row41}}),
    [](const auto& info) { return std::string(info.param.name); });

// A click that replaces Memo1's text, picture (with the run it starts) or sample, undoes in one.
struct ReplacingClick {
    const char* name;
    // A function and not a pointer, because the form does not exist yet when the cases are listed.
    // For memos it returns the viewport, for the picture the control itself.
    QWidget* (*target)(TForm1&);
};
void PrintTo(const ReplacingClick& c, std::ostream* os) { *os << c.name; }

class UndoReplacementTest : public FormTest, public ::testing::WithParamInterface<ReplacingClick> {};

TEST_P(UndoReplacementTest, OneCtrlZBringsBackTheTypedTemplate) {
    // The picture's click runs a search that ends in a message, which the recorder takes.
    MessageRecorder messages;
    form.Memo1->setFocus();
    form.Memo1->selectAll();
    QTest::keyClicks(form.Memo1, "Mine has __ E's");
    QTest::keyClick(form.Memo1, Qt::Key_Return);
    QTest::keyClicks(form.Memo1, "and __ S's.");
    // Typing replaced the selected help, so this is the whole memo. The Return key shows up as CR
    // LF.
    const std::string typed = form.Memo1->text();
    ASSERT_EQ(typed, "Mine has __ E's\r\nand __ S's.");

    QTest::mouseClick(GetParam().target(form), Qt::LeftButton);
    // Makes sure the click did replace the text, so that Ctrl+Z has a replacement to take back.
    ASSERT_NE(form.Memo1->text(), typed);
    // For the picture this one step must take back both the new template and the solution the run
    // wrote below it.
    QTest::keyClick(form.Memo1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form.Memo1->text(), typed);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, UndoReplacementTest,
    ::testing::Values(ReplacingClick{"Memo2", [](TForm1& f) -> QWidget* { return f.Memo2->viewport(); }},
                      ReplacingClick{"Memo5", [](TForm1& f) -> QWidget* { return f.Memo5->viewport(); }},
                      ReplacingClick{"Image1", [](TForm1& f) -> QWidget* { return f.Image1; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, EditedSampleIsCopiedWithItsEdits) {
    // This click copies the sample unedited; the second one, after the typing, must replace that
    // copy with the current text.
    QTest::mouseClick(form.Memo5->viewport(), Qt::LeftButton);
    form.Memo5->moveCursor(QTextCursor::Start);
    QTest::keyClicks(form.Memo5, "Look: ");
    QTest::mouseClick(form.Memo5->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_THAT(form.Memo1->line(0), ::testing::StartsWith("Look: Here's a program"));
}

TEST_F(FormTest, ClickOnThePictureSolvesTheHat) {
    MessageRecorder messages;
    QTest::mouseClick(form.Image1, Qt::LeftButton);
    EXPECT_THAT(messages.texts, ElementsAre("1 solution(s) found"));
    const auto lines = HardLines(form.Memo1->text());
    // The sentence and an empty line, the separator and an empty line, then one block of five
    // lines: 2 + 2 + 5 = 9.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "This hat contains exactly ___ S's, ___ I's, and ___ E's.");
    EXPECT_EQ(lines[5], "Solution 1:");
    // Checking the S's: the fixed words hold 6, and "seven" adds one, which makes seven.
    EXPECT_EQ(lines[7], "This hat contains exactly seven S's, four I's, and five E's. ");
    // Only the beginning is compared, since the elapsed time that follows differs from run to run.
    EXPECT_THAT(ToUtf8(form.Label3->text()),
                ::testing::StartsWith("40,497 number word combinations were tested  in "));
}

TEST_F(FormTest, TheFinalMessageIsInTheWindowsFont) {
    QFont seen;
    // The font is copied while the box exists and checked after the click returns. The lambda
    // refers to the local variable seen, so it must not stay installed beyond this test.
    SetMessageBoxAnswerer([&](QMessageBox& box) { seen = box.font(); });
    QTest::mouseClick(form.SearchBtn, Qt::LeftButton);
    testing::RefuseUnexpectedBoxes();
    EXPECT_EQ(seen.family(), form.font().family());
    EXPECT_EQ(seen.pixelSize(), form.font().pixelSize());
}

TEST_F(FormTest, PictureIsTheDecodedPuzzle) {
    if (PuzzlePictureJpeg().empty()) GTEST_SKIP() << "this build carries no puzzle picture";
    // This is the size of the decoded image, not of the control, which is 337 by 481.
    EXPECT_EQ(form.Image1->Picture().size(), QSize(350, 434));
}

TEST_F(FormTest, FooterClickOpensTheProjectPage) {
    testing::UrlRecorder browser;
    // Routes https addresses to the recorder's "open" slot, so no real browser starts.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    QTest::mouseClick(form.StaticText1, Qt::LeftButton);
    // Removed before the first ASSERT: a failing one returns at once and would leave the handler
    // pointing at a destroyed recorder.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_TRUE(browser.opened.has_value());
    EXPECT_EQ(ToUtf8(browser.opened->toString()), ProjectWebAddress);
}

// Ctrl+Return, and Ctrl+Enter on the keypad, start a run from whichever control has the focus,
// through the button's own handler; the keys are not typed into a memo.
struct StartKeys {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    TMemo* TForm1::*focus;
};
void PrintTo(const StartKeys& c, std::ostream* os) { *os << c.name; }

class StartKeysTest : public FormTest, public ::testing::WithParamInterface<StartKeys> {};

TEST_P(StartKeysTest, StartASearchFromAnyControl) {
    MessageRecorder messages;
    TMemo* focus = form.*GetParam().focus;
    const std::string before = focus == form.Memo1 ? std::string() : focus->text();
    // A made-up line, so the statistics found afterwards must come from this run.
    form.Label3->setText(QStringLiteral("an old statistics line"));
    focus->setFocus();
    QTest::keyClick(focus, GetParam().key, GetParam().modifiers);
    // Exactly one message: the key press must start one run, not two.
    EXPECT_THAT(messages.texts, ElementsAre("2 solution(s) found"));
    EXPECT_THAT(ToUtf8(form.Label3->text()), HasSubstr("40,529 number word combinations"));
    if (focus == form.Memo1)
        EXPECT_EQ(form.Memo1->line(0), "This sentence contains _____ T's,  ____ N's and ____ vowels.");
    else
        EXPECT_EQ(focus->text(), before) << "the keys are not typed into the memo";
}

// Qt marks keypad Enter with KeypadModifier, so the shortcut has to work with that extra flag
// beside Ctrl. All three memos accept typing, so a key that slipped through would change their
// text.
INSTANTIATE_TEST_SUITE_P(
    Keys, StartKeysTest,
    ::testing::Values(
        StartKeys{"CtrlReturn_in_Memo4", Qt::Key_Return, Qt::ControlModifier, &TForm1::Memo4},
        StartKeys{"CtrlReturn_in_Memo1", Qt::Key_Return, Qt::ControlModifier, &TForm1::Memo1},
        StartKeys{"CtrlEnter_in_Memo5", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier,
                  &TForm1::Memo5}),
    [](const auto& info) { return std::string(info.param.name); });

// With no search running there is nothing to stop, so neither the memo nor the statistics may
// change.
TEST_F(FormTest, EscWhileIdleDoesNothing) {
    const std::string before = form.Memo1->text();
    QTest::keyClick(form.Memo1, Qt::Key_Escape);
    EXPECT_EQ(form.Memo1->text(), before);
    EXPECT_EQ(form.Label3->text(), QStringLiteral("Statistics display here"));
}

}  // namespace
}  // namespace quorvel

