// How long a search goes without letting the window handle its events. The window calls
// processPendingEvents from inside the search; while the search computes between two calls, the
// window cannot repaint or hear the Stop button. (The window's own test of this comes with the
// window.)
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "fast_search.h"
#include "number_words.h"
#include "template_parser.h"
#include "test_support.h"
#include "search_command.h"
#include "long_run_template.h"

namespace quorvel {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// Records the time and step count of every event pause and raises the stop flag once the run is
// long enough: after `stopAfterCalls` pauses, or after `stopAfter` of running.
class PauseTimingHost final : public CommandHost {
public:
    PauseTimingHost(SearchState& state, int stopAfterCalls, Clock::duration stopAfter)
        : state_(state), stopAfterCalls_(stopAfterCalls), stopAfter_(stopAfter) {}

    std::vector<Clock::time_point> pauses;
    std::vector<StepTally> stepsAtPause;

    void start() { started_ = Clock::now(); }
    void showMessage(std::string_view) override {}
    void showProgress(std::string_view) override {}
    void processPendingEvents() override {
        const Clock::time_point now = Clock::now();
        pauses.push_back(now);
        stepsAtPause.push_back(state_.StepCount);
        if (static_cast<int>(pauses.size()) >= stopAfterCalls_ || now - started_ >= stopAfter_)
            state_.StopFlag = 1;
    }
    double clockSeconds() override { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

    // The longest stretch without a pause, counting from the start of the run to the first pause
    // and from the last pause to the end of the run (which a stop request ends).
    Milliseconds longestGap(Clock::time_point ended) const {
        Milliseconds longest{0};
        Clock::time_point previous = started_;
        for (const Clock::time_point t : pauses) {
            longest = std::max<Milliseconds>(longest, t - previous);
            previous = t;
        }
        return std::max<Milliseconds>(longest, ended - previous);
    }

private:
    SearchState& state_;
    int stopAfterCalls_;
    Clock::duration stopAfter_;
    Clock::time_point started_;
};

// Loaded CI machines stretch every interval; what this catches is a search that stops pausing
// (a gap of seconds), not a slow machine.
constexpr Milliseconds GapBound{250};

const char* const LongTemplate = testing::LongRunTemplate;

TEST(EventPauses, PlainSearchPausesEvery65536Steps) {
    TextMemo memo("Count the   __ a's ,  __ vowels, __ 'I's, and ___ consonants in this sentence.\r\n\r\n");
    SearchState state;
    PauseTimingHost host(state, 5, std::chrono::hours(1));
    host.start();
    const SearchOutcome outcome = RunSearchCommand(memo, state, host, NumberFormat{}, SearchMethod::Plain);
    const Milliseconds gap = host.longestGap(Clock::now());
    EXPECT_TRUE(outcome.stopped);
    ASSERT_EQ(host.stepsAtPause.size(), 5u);
    for (size_t i = 0; i < host.stepsAtPause.size(); ++i)
        EXPECT_EQ(host.stepsAtPause[i], StepTally(65536 * (i + 1))) << "pause " << i;
    std::printf("plain search: longest time without an event pause %.1f ms\n", gap.count());
    RecordProperty("longest_gap_ms", static_cast<int>(gap.count()));
}

class FastSearchPauses : public ::testing::TestWithParam<int> {};

TEST_P(FastSearchPauses, WithinMilliseconds) {
    TextMemo memo(std::string(LongTemplate) + "\r\n\r\n");
    SearchState state;
    PauseTimingHost host(state, 1 << 30, std::chrono::seconds(1));
    host.start();
    const SearchOutcome outcome =
        RunSearchCommand(memo, state, host, NumberFormat{}, SearchMethod::Fast, GetParam());
    const Milliseconds gap = host.longestGap(Clock::now());
    // Whether the run ended by itself or by the stop request after a second, the gaps cover all of
    // it: from the start to the first pause, between pauses, and from the last pause to the end.
    EXPECT_TRUE(outcome.searched);
    EXPECT_LT(gap, GapBound) << "longest time without an event pause: " << gap.count() << " ms over "
                             << host.pauses.size() << " pauses";
    std::printf("fast search: %zu pauses, longest time without one %.1f ms\n", host.pauses.size(),
                gap.count());
    RecordProperty("longest_gap_ms", static_cast<int>(gap.count()));
}

INSTANTIATE_TEST_SUITE_P(Threads, FastSearchPauses, ::testing::Values(1, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("OneThread") : "FourThreads";
                         });

// The fast search keeps its event interval by its host's clock, on one thread and on many. Here the
// clock moves 5 ms at each reading and never by itself, so the test waits on nothing: every pause
// comes a whole interval after the last one (by that clock), and no later than the reading after.
class ClockedHost final : public SearchHost {
public:
    explicit ClockedHost(SearchState& state, int stopAfterPauses) : state_(state), stopAfter_(stopAfterPauses) {}
    std::vector<double> pauses;  // the clock at each pause
    void showProgress(std::string_view) override {}
    void processPendingEvents() override {
        pauses.push_back(now_);
        if (static_cast<int>(pauses.size()) >= stopAfter_) state_.StopFlag = 1;
    }
    void acceptSolution(const TLetterArray&) override {}
    double clockSeconds() override { return now_ += Tick; }
    static constexpr double Tick = 0.005;

private:
    SearchState& state_;
    int stopAfter_;
    double now_ = 0;
};

TEST(EventPauses, FastSearchKeepsTheIntervalByTheHostsClock) {
    for (int jobs : {1, 4}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        SearchState state;
        testing::RecordingHost messages;
        std::int32_t total = 0;
        ParseTemplate(UpperAscii(LongTemplate), state.Letters, total, messages);
        state.LetterLimit = LetterLimitFor(state.Letters, total);
        ClockedHost host(state, 8);
        ParallelFastSearch(state, host, NumberFormat{}, jobs);
        ASSERT_EQ(host.pauses.size(), 8u);
        double previous = ClockedHost::Tick;  // the reading when the run started
        for (const double at : host.pauses) {
            EXPECT_GE(at - previous, EventIntervalSeconds - 1e-9);
            EXPECT_LE(at - previous, EventIntervalSeconds + ClockedHost::Tick + 1e-9);
            previous = at;
        }
    }
}

}  // namespace
}  // namespace quorvel
