// The search command in the window: whole runs, stop requests, clicks during a run, closing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "U_Quorvel.h"
#include "desktop.h"
#include "number_format.h"
#include "window_test_support.h"
#include "long_run_template.h"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using testing::HardLines;
using testing::MessageRecorder;

// Drives a real form through whole searches with simulated clicks and keys, then checks the memo,
// the statistics label, the button and the texts of the message boxes. A click on the search
// button of an idle form comes back only when the run is over, so a test that must act in mid-run
// first registers an action with DuringTheRun. A timer calls that action whenever the search lets
// events through, and there it clicks, types or closes the window. The button both starts and
// stops a run, so what a click means depends on when it comes.
const std::string Row30(30, '*');
// The row under a sentence that a clicked sample or the picture puts in the memo; Row30 closes
// each solution block, so the length tells which one wrote a row.
const std::string Row41(41, '*');

// Its first solution comes after the first point at which the plain enumeration lets the window
// handle events (step 65,536) and before the second; the whole run takes over four million steps.
const char* const EarlySolutionTemplate =
    "This sentence contains __ X's, __ T's and __ S's and __ I's.\r\n\r\n";
// The sentence counts itself: its two X's are the one in "X's" and the one in "six". The blank at
// the end is part of the memo's line and is compared too.
const char* const EarlySolution =
    "This sentence contains two X's, five T's and nine S's and six I's. ";
const std::string EndlessTemplate = std::string(testing::LongRunTemplate) + "\r\n\r\n";

class SearchRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Runs `action` each time the running search lets the window handle its events, until the
    // action reports that it is done.
    void DuringTheRun(std::function<bool()> action) {
        auto* timer = new QTimer(&form);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, action] {
            // Searching() is asked first, so the action is not called before the run starts or
            // after it ends. The deletion waits for the event loop, so stop() is what prevents
            // another call in the meantime.
            if (form.Searching() && action()) timer->deleteLater(), timer->stop();
        });
        timer->start();
    }

    void ClickSearch() { QTest::mouseClick(form.SearchBtn, Qt::LeftButton); }
    bool HasSolution(int n) const {
        // The colon keeps "Solution 1:" from matching "Solution 10:".
        return form.Memo1->text().find("Solution " + std::to_string(n) + ":") != std::string::npos;
    }
    std::string Statistics() const { return ToUtf8(form.Label3->text()); }

    // Declared before the form, so it exists while the form is built and is destroyed after it.
    MessageRecorder messages;
    TForm1 form{DesignPixelsPerInch};
};

TEST_F(SearchRunTest, DefaultContentEndsAsSentenceRowAndSolutionBlocks) {
    ClickSearch();
    EXPECT_THAT(messages.texts, ElementsAre("2 solution(s) found"));
    // Each solution is true of itself: in the first, the six T's are in This, sentence, contains,
    // T's, eight and seventeen.
    EXPECT_THAT(HardLines(form.Memo1->text()),
                ElementsAre("This sentence contains _____ T's,  ____ N's and ____ vowels.", "", Row30,
                            "", "", "Solution 1:", "",
                            "This sentence contains six T's, eight N's and seventeen vowels. ", Row30,
                            "", "Solution 2:", "",
                            "This sentence contains five T's, nine N's and eighteen vowels. ", Row30));
    EXPECT_THAT(Statistics(), MatchesRegex("40,529 number word combinations were tested  in "
                                           "[0-9]+\\.[0-9] seconds\\."));
    EXPECT_EQ(form.SearchBtn->text(), QStringLiteral("Search for solutions"));
    EXPECT_FALSE(form.Searching());
    EXPECT_FALSE(BusyPointerShown());
    EXPECT_EQ(form.Memo1->SelStart(), 0);
    EXPECT_EQ(form.Memo1->SelLength(), 0);
    EXPECT_EQ(form.Memo1->verticalScrollBar()->value(), 0);
}

TEST_F(SearchRunTest, TwoRunsInARowGiveTheSameMemo) {
    ClickSearch();
    const std::string first = form.Memo1->text();
    // The memo still holds the first run's solutions; they must be replaced, neither kept above
    // the new ones nor read as part of the template.
    ClickSearch();
    EXPECT_EQ(form.Memo1->text(), first);
    EXPECT_THAT(messages.texts, ElementsAre("2 solution(s) found", "2 solution(s) found"));
}

TEST_F(SearchRunTest, BusyPointerAndStopCaptionWhileRunning) {
    form.Method = SearchMethod::Plain;
    form.Memo1->SetText(EarlySolutionTemplate);
    bool seen = false;
    DuringTheRun([&] {
        // Noted before the Stop click, because caption and pointer are back to normal by the time
        // the outer ClickSearch returns.
        seen = form.SearchBtn->text() == QStringLiteral("Stop") && BusyPointerShown();
        ClickSearch();
        return true;
    });
    ClickSearch();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(BusyPointerShown());
    EXPECT_EQ(form.SearchBtn->text(), QStringLiteral("Search for solutions"));
}

TEST_F(SearchRunTest, StopClickEndsTheRunWithTheSolutionsSoFar) {
    form.Method = SearchMethod::Plain;  // its event points are known: every 65,536 steps
    form.Memo1->SetText(EarlySolutionTemplate);
    std::string statisticsAfterStopClick;
    DuringTheRun([&] {
        // Returning false keeps the timer going. At the first event point, step 65,536, there is
        // no solution yet; at the second, step 131,072, there is one.
        if (!HasSolution(1)) return false;
        ClickSearch();  // the button now says "Stop"
        // Read while the run has yet to wind up: after a Stop click the label holds its idle text,
        // and the totals come only at the end.
        statisticsAfterStopClick = Statistics();
        return true;
    });
    ClickSearch();

    EXPECT_EQ(statisticsAfterStopClick, "Statistics display here");
    EXPECT_THAT(messages.texts, ElementsAre("1 solution(s) found"));
    const auto lines = HardLines(form.Memo1->text());
    // Sentence, blank, row, two blanks, heading, blank, solution, row: nine lines with the
    // solution at index 7. An assertion, because a shorter list must not be indexed below.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[7], EarlySolution);
    const std::string statistics = Statistics();
    EXPECT_THAT(statistics, MatchesRegex("[0-9,]+ number word combinations were tested  in "
                                         "[0-9]+\\.[0-9] seconds\\."));
    std::string digits;
    // std::stol would stop at the first separator and read "131,072" as 131, so the commas are
    // taken out.
    for (char c : statistics.substr(0, statistics.find(' ')))
        if (c != ',') digits += c;
    const long tested = std::stol(digits);
    EXPECT_GT(tested, 95000);
    EXPECT_LT(tested, 4000000) << "the run ended early";
    EXPECT_EQ(form.SearchBtn->text(), QStringLiteral("Search for solutions"));
}

// On every core, as the window searches: the threads hear the Stop click at once (the bound leaves
// room for a loaded test machine).
TEST_F(SearchRunTest, TheFastSearchHearsTheStopClick) {
    form.Memo1->SetText(EndlessTemplate);
    QElapsedTimer sinceStop;
    DuringTheRun([&] {
        ClickSearch();
        sinceStop.start();
        return true;
    });
    ClickSearch();
    EXPECT_LT(sinceStop.elapsed(), 250);
    const auto lines = HardLines(form.Memo1->text());
    // How many solutions turn up before the stop depends on the machine, so the message is
    // compared with the headings in the memo, not with a fixed number.
    const auto found = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Solution ", 0) == 0;
    });
    EXPECT_THAT(messages.texts, ElementsAre(FinalMessage(static_cast<int>(found))));
    EXPECT_THAT(Statistics(), HasSubstr("number word combinations were tested  in "));
}

// Ctrl+Return is the keyboard's way to start a run; during one it is no stop request (the button
// and Esc are) and starts nothing, wherever the focus is.
TEST_F(SearchRunTest, CtrlReturnDuringARunNeitherStopsNorRestartsIt) {
    form.Memo1->SetText(EndlessTemplate);
    const std::string sentence = form.Memo1->line(0);
    int pauses = 0;
    bool ranOn = false;
    DuringTheRun([&] {
        if (++pauses == 1) {
            form.Memo1->setFocus();
            QTest::keyClick(form.Memo1, Qt::Key_Return, Qt::ControlModifier);
            QTest::keyClick(form.Memo1, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
            return false;
        }
        // Judged one pause after the keys. A stop request puts the label back to its idle text, so
        // any other text shows that the keys were not taken as one.
        ranOn = Statistics() != "Statistics display here";
        ClickSearch();
        return true;
    });
    ClickSearch();
    EXPECT_TRUE(ranOn) << "the run went on after the keys, its progress line untouched";
    EXPECT_EQ(messages.texts.size(), 1u) << "one run, one message";
    EXPECT_EQ(form.Memo1->line(0), sentence) << "no line break typed into the sentence";
}

// The window handles its events often enough to feel alive (the engine aims at EventIntervalSeconds);
// the bound leaves room for a loaded test machine.
TEST_F(SearchRunTest, TheWindowNeverFreezesDuringALongSearch) {
    form.Memo1->SetText(EndlessTemplate);
    QElapsedTimer sinceStart, sinceLast;
    qint64 longestGap = 0;
    DuringTheRun([&] {
        if (!sinceStart.isValid()) {
            sinceStart.start();
            sinceLast.start();
            return false;
        }
        // restart() returns the milliseconds since the last pause and begins again from zero, so
        // each gap is measured on its own.
        longestGap = std::max(longestGap, sinceLast.restart());
        if (sinceStart.elapsed() < 1500) return false;
        ClickSearch();  // Stop
        return true;
    });
    ClickSearch();
    RecordProperty("longest_event_gap_ms", static_cast<int>(longestGap));
    EXPECT_LT(longestGap, 250);
    // Exactly one message, whatever it says: the number of solutions found in the time varies.
    EXPECT_THAT(messages.texts, ElementsAre(::testing::_));
}

TEST_F(SearchRunTest, WhileAMessageIsOpenTheWindowTakesNoInput) {
    // Clicks through the window system, as a user's are, so that a modal box can hold them back.
    auto clickOnWindow = [this](QWidget* control) {
        const QPoint centre = control->mapTo(&form, control->rect().center());
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, centre);
    };
    // Stands in for the recorder's answerer, so the text is noted by hand. Both clicks come while
    // the box is open, and only then does Return close it.
    SetMessageBoxAnswerer([&](QMessageBox& box) {
        messages.texts.push_back(ToUtf8(box.text()));
        clickOnWindow(form.SearchBtn);
        clickOnWindow(form.Memo2->viewport());
        QTest::keyClick(&box, Qt::Key_Return);
    });
    ClickSearch();
    // A single message also shows that the click on the button did not start a second run.
    EXPECT_THAT(messages.texts, ElementsAre("2 solution(s) found"));
    EXPECT_THAT(form.Memo1->line(0), HasSubstr("_____ T's")) << "a sample click got through";

    // The control for the test: it proves that the click aimed at Memo2 hits its target, so the
    // box was what held it back before.
    clickOnWindow(form.Memo2->viewport());  // with no box open the same click arrives
    EXPECT_THAT(form.Memo1->line(0), HasSubstr("__I's"));
}

TEST_F(SearchRunTest, ClassCountAbove100IsReportedAndNothingIsSearched) {
    // The 101 a's alone exceed the limit of 100, whatever number word would fill the blank.
    form.Memo1->SetText("__ vowels " + std::string(101, 'a') + "\r\n\r\n");
    ClickSearch();
    EXPECT_THAT(messages.texts, ElementsAre("Text has more than 100 vowels, the maximum allowed",
                                            "No solution found"));
    EXPECT_EQ(Statistics(), "0 number word combinations were tested  in 0.0 seconds.");
}

struct LocaleCase {
    const char* name;
    QLocale locale;
    const char* statistics;
};
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class StatisticsLocaleTest : public SearchRunTest,
                             public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(StatisticsLocaleTest, SeparatorsFollowTheRegionalSettings) {
    // Set after the form is built and shown, so the separators have to be read when the statistics
    // are written, not kept from construction.
    QLocale::setDefault(GetParam().locale);
    ClickSearch();
    EXPECT_THAT(Statistics(), MatchesRegex(GetParam().statistics));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, StatisticsLocaleTest,
    ::testing::Values(
        LocaleCase{"en_US", QLocale(QLocale::English, QLocale::UnitedStates),
                   "40,529 number word combinations were tested  in [0-9]+\\.[0-9] seconds\\."},
        LocaleCase{"de_DE", QLocale(QLocale::German, QLocale::Germany),
                   "40\\.529 number word combinations were tested  in [0-9]+,[0-9] seconds\\."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchRunTest, SampleClickDuringARunReplacesTheMemoAndTheRunGoesOn) {
    form.Method = SearchMethod::Plain;
    form.Memo1->SetText(EarlySolutionTemplate);
    bool replaced = false;
    DuringTheRun([&] {
        if (!replaced) {
            QTest::mouseClick(form.Memo2->viewport(), Qt::LeftButton);
            replaced = true;
            EXPECT_TRUE(form.Searching());
            return false;
        }
        // The sample was clicked at the first event point, before any solution, so Solution 1 is
        // written into the replaced memo.
        if (!HasSolution(1)) return false;
        ClickSearch();
        return true;
    });
    ClickSearch();

    // The sentence and Row41 are the sample's, yet the solution answers the earlier template: the
    // run works on the text it read at its start, and only its output goes to the present memo.
    EXPECT_THAT(HardLines(form.Memo1->text()),
                ElementsAre("This sentence contains __I's, __ T's and __ S's.", "", Row41, "",
                            "Solution 1:", "", EarlySolution, Row30));
    EXPECT_THAT(messages.texts, ElementsAre("1 solution(s) found"));
}

TEST_F(SearchRunTest, PictureClickDuringARunStopsItWithoutSearchingTheHat) {
    form.Method = SearchMethod::Plain;
    form.Memo1->SetText(EarlySolutionTemplate);
    DuringTheRun([&] {
        // No Stop click is needed: the picture click itself ends the run. It comes at the first
        // event point, before the first solution, hence "No solution found" below.
        QTest::mouseClick(form.Image1, Qt::LeftButton);
        return true;
    });
    ClickSearch();

    EXPECT_THAT(HardLines(form.Memo1->text()),
                ElementsAre("This hat contains exactly ___ S's, ___ I's, and ___ E's.", "", Row41));
    EXPECT_THAT(messages.texts, ElementsAre("No solution found"));
    EXPECT_THAT(Statistics(), MatchesRegex("[0-9,]+ number word combinations were tested .*"));
}

TEST_F(SearchRunTest, ClosingTheWindowDuringARunEndsTheProgramWithoutAMessage) {
    form.Method = SearchMethod::Plain;
    form.Memo1->SetText(EarlySolutionTemplate);
    QElapsedTimer sinceClose;
    DuringTheRun([&] {
        form.close();
        sinceClose.start();
        return true;
    });
    // The run starts from inside the message loop, as a user's click does.
    QTimer::singleShot(0, &form, [this] { ClickSearch(); });
    bool hung = false;
    // A watchdog, so that a run which outlives its window fails the test after 20 seconds instead
    // of blocking it. It calls the button's handler directly, since a closed window cannot be
    // clicked, and then leaves the loop with code 1.
    QTimer::singleShot(20000, &form, [&] {
        hung = true;
        form.SearchBtnClick(form.SearchBtn);
        QCoreApplication::exit(1);
    });
    const int exitCode = QApplication::exec();

    EXPECT_FALSE(hung);
    EXPECT_EQ(exitCode, 0);
    // Without a started timer the elapsed time below would mean nothing.
    ASSERT_TRUE(sinceClose.isValid()) << "the window was never closed during the run";
    EXPECT_LT(sinceClose.elapsed(), 1000) << "the program must end within a second of the close";
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_FALSE(form.Searching());
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace quorvel
