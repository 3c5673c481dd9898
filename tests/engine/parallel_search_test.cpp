#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <thread>

#include "combination_search.h"
#include "fast_search.h"
#include "number_words.h"
#include "template_parser.h"
#include "test_support.h"
#include "long_run_template.h"

namespace quorvel {
namespace {

// What the host sees of a run: each solution's values with the counts shown beside it.
struct Seen {
    std::vector<std::vector<int>> values;
    std::vector<int> numbers;
    std::vector<StepTally> steps;
    StepTally finalSteps;
    int eventCalls = 0;
    std::thread::id solutionThread;
    bool allOnCallerThread = true;
    bool operator==(const Seen& o) const {
        return values == o.values && numbers == o.numbers && steps == o.steps &&
               finalSteps == o.finalSteps;
    }
};

class SeeingHost final : public SearchHost {
public:
    SeeingHost(SearchState& state, Seen& seen, double clockTick)
        : state_(state), seen_(seen), clockTick_(clockTick) {}
    std::function<void()> onEvents;
    std::function<void()> onSolution;
    void showProgress(std::string_view) override { onCaller(); }
    void processPendingEvents() override {
        onCaller();
        ++seen_.eventCalls;
        if (onEvents) onEvents();
    }
    double clockSeconds() override { return clockTick_ * static_cast<double>(++clockReadings_); }
    void acceptSolution(const TLetterArray& letters) override {
        onCaller();
        std::vector<int> v;
        for (const TLetterrec& r : letters) v.push_back(r.active() ? r.Value : -1);
        seen_.values.push_back(v);
        seen_.numbers.push_back(state_.SolutionCount);
        seen_.steps.push_back(state_.StepCount);
        if (onSolution) onSolution();
    }

private:
    void onCaller() {
        if (std::this_thread::get_id() != caller_) seen_.allOnCallerThread = false;
    }
    SearchState& state_;
    Seen& seen_;
    std::thread::id caller_ = std::this_thread::get_id();
    const double clockTick_;
    int clockReadings_ = 0;
};

// jobs == 0 runs the one-thread fast search. Each reading of the host's clock is `clockTick`
// seconds after the one before.
Seen Search(const std::string& text, int jobs, const std::function<void(SearchState&)>& onEvents = {},
            const std::function<void()>& onSolution = {}, double clockTick = 0.001) {
    SearchState state;
    testing::RecordingHost messages;
    std::int32_t total = 0;
    ParseTemplate(UpperAscii(text), state.Letters, total, messages);
    state.LetterTotal = total;
    state.LetterLimit = LetterLimitFor(state.Letters, total);
    Seen seen;
    SeeingHost host(state, seen, clockTick);
    if (onEvents) host.onEvents = [&] { onEvents(state); };
    host.onSolution = onSolution;
    if (jobs == 0)
        FastSearch(state, host, NumberFormat{});
    else
        ParallelFastSearch(state, host, NumberFormat{}, jobs);
    seen.finalSteps = state.StepCount;
    return seen;
}

class ParallelSearchTest : public ::testing::TestWithParam<testing::NamedTemplate> {};

TEST_P(ParallelSearchTest, SameSolutionsOrderAndCountsForAnyNumberOfThreads) {
    const Seen alone = Search(GetParam().text, 0);
    for (int jobs : {1, 2, 3, 8, std::numeric_limits<int>::max()}) {
        const Seen together = Search(GetParam().text, jobs);
        EXPECT_EQ(together, alone) << "jobs " << jobs;
        EXPECT_TRUE(together.allOnCallerThread) << "jobs " << jobs;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Templates, ParallelSearchTest,
    ::testing::Values(
        testing::NamedTemplate{"default_template", "This sentence contains _____ T's,  ____ N's and ____ vowels."},
        testing::NamedTemplate{"first_sample", "This sentence contains __I's, __ T's and __ S's."},
        testing::NamedTemplate{"second_sample",
                               "Count the   __ a's ,  __ vowels, __ 'I's, and ___ consonants in this sentence."},
        testing::NamedTemplate{"third_sample",
                               "Here's a program to investigate autograms.  It has __ A's,, __ B's, , __ C's, , "
                               "__ D's,  and __ E's along with lots of other letters."},
        testing::NamedTemplate{"ten_letters",
                               "This sentence has __ E's, __ F's, __ G's, __ H's, __ I's, __ N's, __ O's, __ R's, "
                               "__ S's and __ T's."},
        testing::NamedTemplate{"no_blank", "No blank at all."},
        testing::NamedTemplate{"letter_base_over_a_hundred",
                               "__ E's eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee"
                               "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee"}),
    testing::TemplateName);

TEST(ParallelSearch, StopReachesEveryThread) {
    const std::string hard = testing::LongRunTemplate;
    const Seen seen = Search(hard, 4, [](SearchState& s) { s.StopFlag = 1; });
    EXPECT_GE(seen.eventCalls, 1);
    // The run ended early: far fewer steps than the whole enumeration.
    SearchState state;
    testing::RecordingHost messages;
    std::int32_t total = 0;
    ParseTemplate(UpperAscii(hard), state.Letters, total, messages);
    EXPECT_LT(seen.finalSteps, CallsFrom(state.Letters, 0));
}

// The kinds of template that users write and that spread worst over threads: one letter behind
// several blanks, the vowels with all five vowel letters, and the consonants with the letters.
TEST(ParallelSearch, SameResultsOnEveryKindOfTemplate) {
    for (const char* text :
         {"Count __ E's, __ I's, __ N's, __ O's, __ R's, __ S's, __ T's, __ V's, __ vowels, __ E's and __ T's.",
          "This sentence has __ A's, __ E's, __ I's, __ O's, __ U's, __ vowels, __ N's and __ T's.",
          "Here we count __ E's, __ I's, __ N's, __ O's, __ R's, __ S's, __ T's, __ V's, __ vowels and __ consonants."}) {
        SCOPED_TRACE(text);
        const Seen alone = Search(text, 0);
        EXPECT_FALSE(alone.values.empty());
        for (int jobs : {2, 4, 15}) EXPECT_EQ(Search(text, jobs), alone) << "jobs " << jobs;
    }
}

// A host call that fails ends the run: the threads are stopped and joined, and the failure reaches
// the caller in place of the run's end.
TEST(ParallelSearch, AFailingHostEndsTheRunAndTheCallerHearsOfIt) {
    const std::string text =
        "Here we count __ E's, __ I's, __ N's, __ O's, __ R's, __ S's, __ T's, __ V's, __ vowels and __ consonants.";
    // The calling thread reads the clock only when it wakes, so on a busy machine the threads
    // could finish before thirty readings of a millisecond each; an interval a reading calls the
    // events at its first wake.
    const auto failingEvents = [](SearchState&) { throw std::runtime_error("events failed"); };
    for (int jobs : {1, 4}) {
        EXPECT_THROW(Search(text, jobs, failingEvents, {}, EventIntervalSeconds), std::runtime_error)
            << "jobs " << jobs;
        EXPECT_THROW(Search(text, jobs, {}, [] { throw std::runtime_error("solution not kept"); }),
                     std::runtime_error) << "jobs " << jobs;
    }
}

}  // namespace
}  // namespace quorvel
