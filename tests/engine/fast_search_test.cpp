#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "combination_search.h"
#include "fast_model.h"
#include "fast_search.h"
#include "number_words.h"
#include "part_search.h"
#include "shared_sums.h"
#include "template_parser.h"
#include "test_support.h"

namespace quorvel {
namespace {

// Everything a search shows its host, with the slots as they stand at each solution.
struct Observed {
    struct Solution {
        std::vector<std::tuple<char, std::int32_t, std::string, std::int32_t>> slots;  // Letter, Value, Word, Total
        int number = 0;
        long double steps = 0;
        StepTally count;  // steps, every digit
        bool operator==(const Solution&) const = default;
    };
    std::vector<Solution> solutions;
    std::vector<long double> progressSteps;  // the count at each progress text
    int events = 0;
    long double finalSteps = 0;
    StepTally finalCount;
    bool finalExact = false;
    int finalSolutions = 0;
    std::vector<std::tuple<std::int32_t, std::string, std::int32_t>> finalSlots;
};

class ObservingHost : public SearchHost {
public:
    ObservingHost(SearchState& state, Observed& seen) : state_(state), seen_(seen) {}
    std::function<void()> onEvents;
    std::function<void()> onSolution;  // runs after each solution is recorded

    void showProgress(std::string_view) override { seen_.progressSteps.push_back(state_.StepCount.value()); }
    void processPendingEvents() override {
        ++seen_.events;
        if (onEvents) onEvents();
    }
    // A clock the test controls: clockStep passes at every reading.
    double clockSeconds() override { return clockStep * static_cast<double>(++clockReadings_); }
    double clockStep = 0.001;
    void acceptSolution(const TLetterArray& letters) override {
        Observed::Solution s;
        for (const TLetterrec& r : letters) s.slots.emplace_back(r.Letter, r.Value, r.Word, r.Total);
        s.number = state_.SolutionCount;
        s.steps = state_.StepCount.value();
        s.count = state_.StepCount;
        seen_.solutions.push_back(s);
        if (onSolution) onSolution();
    }

private:
    SearchState& state_;
    Observed& seen_;
    int clockReadings_ = 0;
};

// The fast search as it runs, on three threads, and with nodes split far more than it would: down
// to the last slot in the plain order, or given up after a few assignments each (keeping what they
// finished), on one thread and on three.
enum class Method {
    Plain,
    Fast,
    FastOnThreeThreads,
    FastSplitToTheLeaves,
    FastGivenUpOften,
    FastSplitOftenOnThreeThreads
};

// Parses `text` (upper-cased first, as the search command does) and runs one search on it.
// A negative `letterLimit` takes the limit the search command would take.
Observed RunOn(std::string_view text, Method method, int letterLimit = -1,
               const std::function<void(SearchState&)>& onEvents = {},
               const std::function<void(SearchState&)>& onSolution = {}, double clockStep = 0.001,
               const SplitPolicy* policy = nullptr) {
    SearchState state;
    testing::RecordingHost messages;
    std::int32_t total = 0;
    const bool goAhead = ParseTemplate(UpperAscii(text), state.Letters, total, messages);
    EXPECT_TRUE(goAhead) << text;
    state.LetterTotal = total;
    state.LetterLimit = letterLimit >= 0 ? letterLimit : LetterLimitFor(state.Letters, total);
    Observed seen;
    ObservingHost host(state, seen);
    host.clockStep = clockStep;
    if (onEvents) host.onEvents = [&] { onEvents(state); };
    if (onSolution) host.onSolution = [&] { onSolution(state); };
    if (method == Method::Plain) {
        CombinationSearch(state, host, NumberFormat{}).SearchFrom(0);
    } else {
        const bool threads = method == Method::FastOnThreeThreads || method == Method::FastSplitOftenOnThreeThreads;
        SplitPolicy split = SplitPolicy::ForJobs(threads ? 3 : 1);
        if (method == Method::FastSplitToTheLeaves) {
            split.rootTrial = 0;
            split.splitAtOnceLevels = 1000;
        }
        if (method == Method::FastGivenUpOften) {
            split.rootTrial = 64;
            split.splitAtOnceLevels = 0;
            split.splitAfter = 64;
        }
        if (method == Method::FastSplitOftenOnThreeThreads) {
            split.rootTrial = 0;
            split.splitAtOnceLevels = 0;
            split.splitAfter = 64;
        }
        if (policy) split = *policy;
        ParallelFastSearch(state, host, NumberFormat{}, threads ? 3 : 1, split);
    }
    seen.finalSteps = state.StepCount.value();
    seen.finalCount = state.StepCount;
    seen.finalExact = state.StepCount.fits64();
    seen.finalSolutions = state.SolutionCount;
    for (const TLetterrec& r : state.Letters) seen.finalSlots.emplace_back(r.Value, r.Word, r.Total);
    return seen;
}

StepTally CallsOf(std::string_view text) {
    testing::RecordingHost messages;
    TLetterArray letters;
    std::int32_t total = 0;
    ParseTemplate(UpperAscii(text), letters, total, messages);
    return CallsFrom(letters, 0);
}

void ExpectSameAsPlain(std::string_view text, int letterLimit = -1) {
    SCOPED_TRACE(std::string(text) + " (limit " + std::to_string(letterLimit) + ")");
    const Observed plain = RunOn(text, Method::Plain, letterLimit);
    for (Method method : {Method::Fast, Method::FastOnThreeThreads, Method::FastSplitToTheLeaves,
                          Method::FastGivenUpOften, Method::FastSplitOftenOnThreeThreads}) {
        SCOPED_TRACE("fast search " + std::to_string(static_cast<int>(method)));
        const Observed fast = RunOn(text, method, letterLimit);
        EXPECT_EQ(fast.solutions, plain.solutions);
        EXPECT_EQ(fast.finalSteps, plain.finalSteps);
        EXPECT_EQ(fast.finalExact, plain.finalExact);
        EXPECT_EQ(fast.finalSolutions, plain.finalSolutions);
        EXPECT_EQ(fast.finalSlots, plain.finalSlots);
        // After each solution both show the count they have reached.
        EXPECT_GE(fast.progressSteps.size(), fast.solutions.size());
    }
}

// Templates of a few blanks (up to five unless asked for more), mixed from letter patterns (also
// repeated letters and letters that no number word has), vowel and consonant blanks and filler
// words. Runs of one letter raise base counts, which narrows ranges, until the plain enumeration is
// small enough to run here.
class TemplateMaker {
public:
    explicit TemplateMaker(unsigned seed, int fewestBlanks = 0, int mostBlanks = 5, int repeatOneIn = 4)
        : random_(seed), fewestBlanks_(fewestBlanks), mostBlanks_(mostBlanks), repeatOneIn_(repeatOneIn) {}

    std::string make(double maxCalls) {
        for (;;) {
            std::string text = draft();
            for (int paddings = 0; paddings < 40; ++paddings) {
                const StepTally calls = CallsOf(text);
                if (calls.value() <= maxCalls) {
                    if (parses(text)) return text;
                    break;
                }
                text += ' ';
                text += padding(text);
            }
        }
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::string draft() {
        static const char* const fillers[] = {"This", "sentence", "has", "and", "contains", "exactly",
                                              "also", "quiz", "jumpy", "of", "the", "letters", "a", "zebra"};
        static const char* const inWords = "DEFGHILNORSTUVWXY";
        std::string text;
        // Mostly the larger counts: they are where pruning has work to do.
        const int span = mostBlanks_ - fewestBlanks_ + 1;
        const int blanks = fewestBlanks_ + static_cast<int>(std::sqrt(pick(span * span)));
        const int words = pick(4);
        for (int i = 0; i < words; ++i) text += std::string(fillers[pick(14)]) + " ";
        std::string used;
        for (int b = 0; b < blanks; ++b) {
            text += std::string(static_cast<size_t>(1 + pick(4)), '_') + " ";
            const int kind = pick(10);
            if (kind == 0) {
                text += "vowels";
            } else if (kind == 1) {
                text += "consonants";
            } else {
                char letter = 0;
                if (!used.empty() && pick(repeatOneIn_) == 0) {
                    letter = used[static_cast<size_t>(pick(static_cast<int>(used.size())))];
                } else if (pick(4) == 0) {
                    letter = static_cast<char>('A' + pick(26));
                } else {
                    letter = inWords[pick(17)];
                }
                used += letter;
                text += std::string(1, letter) + "'s";
            }
            text += pick(2) ? ", " : " and ";
            if (pick(3) == 0) text += std::string(fillers[pick(14)]) + " ";
        }
        return text;
    }

    // A run of the letter of a slot with a wide range, or of some letter for a class slot.
    std::string padding(const std::string& text) {
        testing::RecordingHost messages;
        TLetterArray letters;
        std::int32_t total = 0;
        ParseTemplate(UpperAscii(text), letters, total, messages);
        std::vector<char> wide;
        for (size_t k = 0; k < letters.size(); ++k) {
            if (!letters[k].active()) continue;
            char c = letters[k].Letter;
            if (c == VowelMarker) c = "AEIOU"[pick(5)];
            if (c == ConsonantMarker) c = "BCDFGHKLMNPRSTVWXZ"[pick(18)];
            if (RangeOf(letters, static_cast<int>(k)).width() > 6) wide.push_back(c);
        }
        if (wide.empty()) wide.push_back('Q');
        return std::string(static_cast<size_t>(5 + pick(30)), wide[static_cast<size_t>(pick(static_cast<int>(wide.size())))]);
    }

    static bool parses(const std::string& text) {
        testing::RecordingHost messages;
        TLetterArray letters;
        std::int32_t total = 0;
        return ParseTemplate(UpperAscii(text), letters, total, messages);
    }

    std::mt19937 random_;
    int fewestBlanks_;
    int mostBlanks_;
    int repeatOneIn_;  // a blank repeats an earlier letter about once in this many
};

TEST(FastSearch, AgreesWithThePlainSearchOnGeneratedTemplates) {
    TemplateMaker maker(20240611);
    std::mt19937 limits(7);
    for (int i = 0; i < 1000; ++i) {
        const std::string text = maker.make(6000);
        // Now and then a limit that bites: the last slot's words may then add at most that much.
        const int limit = limits() % 6 == 0 ? static_cast<int>(limits() % 4) : -1;
        ExpectSameAsPlain(text, limit);
        if (::testing::Test::HasFailure()) return;
    }
}

// Wider ranges: three blanks at their own base counts, or four or five with a few widened.
TEST(FastSearch, AgreesWithThePlainSearchOnLargerGeneratedTemplates) {
    TemplateMaker maker(99);
    for (int i = 0; i < 23; ++i) {
        ExpectSameAsPlain(maker.make(i < 20 ? 60000 : 400000));
        if (::testing::Test::HasFailure()) return;
    }
}

const char* const LetterBaseOverAHundred =
    "__ E's eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee"
    " and __ T's";

// Seven to eleven blanks: models with many pair lanes.
TEST(FastSearch, AgreesWithThePlainSearchOnTemplatesWithManyBlanks) {
    TemplateMaker maker(4242, 7, 11, 1000);
    for (int i = 0; i < 40; ++i) {
        ExpectSameAsPlain(maker.make(40000));
        if (::testing::Test::HasFailure()) return;
    }
}

// Every combination that a model with only the equations keeps, one with the pair lanes (their
// sums too) keeps too: differences and sums are implied by the equations and never cut a true
// combination.
std::set<std::vector<int>> ModelSolutions(const FastModel& model, const FastModel::Domains& from) {
    std::set<std::vector<int>> solutions;
    std::function<void(const FastModel::Domains&)> search = [&](const FastModel::Domains& d) {
        for (int g = 0; g < model.variableCount(); ++g) {
            const ValueSet values = d.values[static_cast<size_t>(g)];
            if (values.size() < 2) continue;
            values.forEach([&](int v) {
                FastModel::Domains child = d;
                if (model.assign(child, g, v)) search(child);
            });
            return;
        }
        std::vector<int> s;
        for (const ValueSet& values : d.values) s.push_back(values.lowest());
        solutions.insert(s);
    };
    search(from);
    return solutions;
}

std::set<std::vector<int>> ModelSolutions(const FastModel& model) {
    FastModel::Domains root;
    return model.initialise(root) ? ModelSolutions(model, root) : std::set<std::vector<int>>{};
}

std::set<std::vector<int>> ModelSolutions(const TLetterArray& letters, std::int32_t limit,
                                          const FastModel::Tuning& tuning) {
    return ModelSolutions(FastModel(letters, limit, tuning));
}

// The slots of `text` as the parser leaves them, and its letter total.
TLetterArray ParsedSlots(const std::string& text, std::int32_t& total) {
    testing::RecordingHost messages;
    TLetterArray letters;
    ParseTemplate(UpperAscii(text), letters, total, messages);
    return letters;
}

// Propagation reads a row's values 32 at a time from the multiple of 32 at or below its lowest
// (the aligned windows); the windows themselves take any start, in either word and reaching into
// the next.
TEST(ValueSet, WindowsReadAndTakeOutTheValuesTheyHold) {
    ValueSet sparse;
    for (int v = 0; v <= MaxNumber; v += 3) sparse.insert(v);
    for (const ValueSet& set : {ValueSet::Range(0, MaxNumber), sparse}) {
        for (const int from : {0, 1, 31, 32, 33, 40, 63, 64, 65, 96, 100}) {
            SCOPED_TRACE(from);
            std::uint32_t expected = 0;
            for (int i = 0; i < 32; ++i) expected |= static_cast<std::uint32_t>(set.contains(from + i)) << i;
            EXPECT_EQ(set.window(from), expected);
            if (from % 32 == 0) {
                EXPECT_EQ(set.alignedWindow(from), expected);
            }
            ValueSet taken = set, takenAligned = set;
            taken.removeWindow(from, 0xA5A5A5A5u);
            if (from % 32 == 0) takenAligned.removeAlignedWindow(from, 0xA5A5A5A5u);
            for (int v = 0; v < 128; ++v) {
                const bool removed = v >= from && v < from + 32 && ((0xA5A5A5A5u >> (v - from)) & 1u);
                EXPECT_EQ(taken.contains(v), set.contains(v) && !removed) << v;
                if (from % 32 == 0) {
                    EXPECT_EQ(takenAligned.contains(v), set.contains(v) && !removed) << v;
                }
            }
        }
    }
}

// Single makes its words apart from Range; both words and both ends of the range.
TEST(ValueSet, SingleIsTheRangeOfOneValue) {
    for (const int v : {-1, 0, 1, 63, 64, 65, 99, MaxNumber, MaxNumber + 1, 127}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(ValueSet::Single(v), ValueSet::Range(v, v));
    }
}

TEST(FastModel, PairLanesKeepEveryCombinationTheEquationsKeep) {
    FastModel::Tuning equationsOnly;
    equationsOnly.pairLanes = false;
    FastModel::Tuning allPairs;
    allPairs.pairSumsFrom = 2;
    TemplateMaker maker(31337, 2, 9);
    int solutions = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string text = maker.make(1e30);
        SCOPED_TRACE(text);
        std::int32_t total = 0;
        const TLetterArray letters = ParsedSlots(text, total);
        const auto expected = ModelSolutions(letters, total, equationsOnly);
        EXPECT_EQ(ModelSolutions(letters, total, allPairs), expected);
        solutions += static_cast<int>(expected.size());
    }
    EXPECT_GT(solutions, 100);  // the comparison had true combinations to lose
}

// A sum of the equations found to separate a node must be proof that the node is empty, and once
// learned, a lane of its own that rules the node out, whose extremes in the node's domains are
// those of their values; a model that has learned many such lanes keeps every combination that
// one without them keeps (a lane wrongly built would cut some).
TEST(FastModel, LearnedSumsProveTheirNodesEmptyAndCutNoTrueCombination) {
    TemplateMaker maker(2718, 9, 14);
    int proofs = 0, learned = 0, solutions = 0;
    for (int i = 0; i < 160; ++i) {
        const std::string text = maker.make(1e30);
        SCOPED_TRACE(text);
        std::int32_t total = 0;
        const TLetterArray letters = ParsedSlots(text, total);
        FastModel::Tuning learnAlways;
        learnAlways.learnFrom = 0;
        const FastModel model(letters, total, learnAlways);
        FastModel learner = model;
        FastModel::SeparationScratch scratch;
        int slot = 0;
        std::function<void(const FastModel::Domains&)> walk = [&](const FastModel::Domains& d) {
            int open = -1;
            for (int g = 0; g < model.variableCount() && open < 0; ++g)
                if (d.values[static_cast<size_t>(g)].size() > 1) open = g;
            if (open < 0) return;
            if (const std::optional<std::vector<int>> weights = model.findSeparatingSum(d, scratch)) {
                ++proofs;
                EXPECT_THAT(ModelSolutions(model, d), ::testing::IsEmpty());
                if (learner.learnLane(slot, *weights)) {
                    ++learned;
                    slot = (slot + 1) % learner.learnedLaneCount();
                    FastModel::Domains ruledOut = d;
                    learner.adoptLearned(ruledOut);
                    FastModel::Domains fresh = ruledOut;
                    learner.summariseAll(fresh);
                    EXPECT_TRUE(ruledOut == fresh);
                    EXPECT_FALSE(learner.restrict(ruledOut, open));
                }
                return;
            }
            d.values[static_cast<size_t>(open)].forEach([&](int v) {
                FastModel::Domains child = d;
                if (model.assign(child, open, v)) walk(child);
            });
        };
        FastModel::Domains root;
        if (model.initialise(root)) walk(root);
        const auto expected = ModelSolutions(model);
        EXPECT_EQ(ModelSolutions(learner), expected);
        solutions += static_cast<int>(expected.size());
        if (::testing::Test::HasFailure()) return;
    }
    // The walk had proofs to check, lanes to learn and true combinations to lose.
    EXPECT_GT(proofs, 100);
    EXPECT_GT(learned, 60);
    EXPECT_GT(solutions, 20);
}

// A model cut down to the lanes that pruned most, whichever they are, keeps every combination
// that the whole model keeps, and the domains the whole model settled, laid out for it, are those
// it would summarise itself; laid out for the whole again, they are the whole model's.
TEST(FastModel, KeepingTheLanesThatPrunedMostCutsNoTrueCombination) {
    TemplateMaker maker(4242, 9, 16);
    std::mt19937 random(4242);
    int cuts = 0, solutions = 0;
    for (int i = 0; i < 160; ++i) {
        const std::string text = maker.make(1e30);
        SCOPED_TRACE(text);
        std::int32_t total = 0;
        const TLetterArray letters = ParsedSlots(text, total);
        FastModel::Tuning fewLanes;
        fewLanes.pairLanesKept = 4;
        fewLanes.learnFrom = 0;  // the learned lanes are laid out too
        const FastModel whole(letters, total, fewLanes);
        FastModel::LaneUse use;
        for (int e = 0; e < 512; ++e) use.pruned.push_back(random() % 8);
        const std::optional<FastModel> cut = whole.keepingLanes(use);
        if (!cut) continue;
        ++cuts;
        FastModel::Domains root;
        if (whole.initialise(root)) {
            FastModel::Domains narrowed = root;
            cut->narrowLanes(narrowed);
            FastModel::Domains summarised = narrowed;
            cut->summariseAll(summarised);
            EXPECT_TRUE(narrowed == summarised);
            cut->widenLanes(narrowed, whole);
            EXPECT_TRUE(narrowed == root);
        }
        const auto expected = ModelSolutions(whole);
        EXPECT_EQ(ModelSolutions(*cut), expected);
        solutions += static_cast<int>(expected.size());
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(cuts, 40);
    EXPECT_GT(solutions, 20);
}

// A share handed out after its node's front part was given up can hold values that propagation
// had since taken from the node, so a row's values can grow back past the extremes stored for it.
// Propagating such domains must come out as from extremes worked out afresh.
// Calls f(model, root) for `count` random templates of `maker` whose root propagation keeps any
// combination, until a check fails.
template <class F>
void ForEachRandomRoot(TemplateMaker& maker, int count, F&& f) {
    for (int i = 0; i < count && !::testing::Test::HasFailure(); ++i) {
        const std::string text = maker.make(1e30);
        SCOPED_TRACE(text);
        std::int32_t total = 0;
        const TLetterArray letters = ParsedSlots(text, total);
        const FastModel model(letters, total);
        FastModel::Domains root;
        if (model.initialise(root)) f(model, root);
    }
}

TEST(FastModel, ValuesGrownBackPastTheirStoredExtremesPropagateAsFromFreshOnes) {
    TemplateMaker maker(1717, 9, 18);
    int checked = 0;
    ForEachRandomRoot(maker, 40, [&](const FastModel& model, const FastModel::Domains& root) {
        for (int g = 0; g < model.variableCount(); ++g) {
            root.values[static_cast<size_t>(g)].forEach([&](int v) {
                FastModel::Domains child = root;
                if (!model.assign(child, g, v)) return;
                for (int h = 0; h < model.variableCount(); ++h) {
                    if (h == g || child.values[static_cast<size_t>(h)] == root.values[static_cast<size_t>(h)]) continue;
                    FastModel::Domains grown = child;
                    grown.values[static_cast<size_t>(h)] = root.values[static_cast<size_t>(h)];
                    FastModel::Domains fresh = grown;
                    model.summariseAll(fresh);
                    const bool keptGrown = model.restrict(grown, h);
                    ASSERT_EQ(keptGrown, model.restrict(fresh, h)) << "variable " << h << " after " << g << " = " << v;
                    if (keptGrown) {
                        ASSERT_TRUE(grown == fresh);
                    }
                    ++checked;
                }
            });
        }
    });
    EXPECT_GT(checked, 500);
}

// A node branched from another shares the rows it has not narrowed with it. Two levels down, it
// must settle as a copy does, and leave the nodes above it as they were.
TEST(FastModel, ABranchedNodeSettlesAsACopyAndLeavesItsParentsAlone) {
    TemplateMaker maker(2718, 9, 18);
    int checked = 0;
    ForEachRandomRoot(maker, 30, [&](const FastModel& model, const FastModel::Domains& root) {
        const FastModel::Domains rootBefore = root;
        const auto settle = [&](const FastModel::Domains& from, int g, const ValueSet& part, FastModel::Domains& branched) {
            FastModel::Domains copied = from;
            branched.branchFrom(from);
            copied.values[static_cast<size_t>(g)] = part;
            branched.values[static_cast<size_t>(g)] = part;
            const bool kept = model.restrict(branched, g);
            EXPECT_EQ(kept, model.restrict(copied, g));
            if (kept) {
                EXPECT_TRUE(branched == copied && FastModel::Domains(branched) == copied);
            }
            return kept;
        };
        FastModel::Domains child, grandchild;
        for (int g = 0; g < model.variableCount(); ++g) {
            const ValueSet values = root.values[static_cast<size_t>(g)];
            if (values.size() < 2) continue;
            // The lower half, then each value of it that is left.
            ValueSet lower;
            int taken = 0;
            values.forEach([&](int v) {
                if (2 * taken++ < values.size()) lower.insert(v);
            });
            if (!settle(root, g, lower, child)) continue;
            const FastModel::Domains childBefore = child;
            child.values[static_cast<size_t>(g)].forEach([&](int v) {
                settle(child, g, ValueSet::Single(v), grandchild);
                ++checked;
            });
            EXPECT_TRUE(child == childBefore);
            if (::testing::Test::HasFailure()) return;
        }
        EXPECT_TRUE(root == rootBefore);
    });
    EXPECT_GT(checked, 100);
}

// The search learns lanes as it goes and brings the domains of its path up to date with each,
// after its first nodes lays them out for the lanes it keeps, and later replaces the learned lanes
// that prune least: it must find the very combinations that a search which does none of it finds.
TEST(PartSearch, LearningKeepingAndSharingLanesAsItGoesFindsWhatASearchWithoutFinds) {
    TemplateMaker maker(1618, 10, 14);
    FastModel::Tuning never;
    never.learnedLanes = 0;
    never.keepLanesAfter = 0;
    FastModel::Tuning learnAlways = never;
    learnAlways.learnFrom = 0;
    learnAlways.learnedLanes = 32;
    FastModel::Tuning keepEarly = never;
    keepEarly.keepLanesAfter = 20;
    keepEarly.pairLanesKept = 4;
    FastModel::Tuning learnAndKeepEarly = learnAlways;
    learnAndKeepEarly.keepLanesAfter = 40;
    learnAndKeepEarly.pairLanesKept = 4;
    FastModel::Tuning learnKeepAndRankEarly = learnAndKeepEarly;
    learnKeepAndRankEarly.learnedLanes = 4;  // so that lanes are replaced often
    learnKeepAndRankEarly.rankLearnedAfter = 41;
    FastModel::Tuning offerEarly = learnKeepAndRankEarly;
    offerEarly.offerLearnedAfter = 2;
    offerEarly.adoptSharedEvery = 1;
    // The first, found by a search over random ones, learns lanes deep in the path above its two
    // solutions: it loses them if the nodes on the path do not all learn each lane.
    std::vector<std::string> texts{
        "contains has _ R's, ____ E's and ___ vowels and ____ T's and ____ R's and ____ H's, _ L's and "
        "contains _ X's and _ G's, the __ F's, _ N's, ___ O's, _ F's, has _ R's, sentence "};
    for (int i = 0; i < 60; ++i) texts.push_back(maker.make(1e30));
    int found = 0;
    size_t sumsOffered = 0;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::int32_t total = 0;
        const TLetterArray letters = ParsedSlots(text, total);
        const auto candidates = [&](const FastModel::Tuning& tuning) {
            const FastModel model(letters, total, tuning);
            FastModel::Domains root;
            std::vector<Candidate> result;
            if (!model.initialise(root)) return result;
            PartSearch search(model);
            search.run(root, [](std::uint64_t) { return PartVerdict::Continue; }, result);
            std::sort(result.begin(), result.end());
            // The next part it is given (here the same) comes laid out for the model that learned
            // nothing and kept every lane.
            std::vector<Candidate> again;
            search.run(root, [](std::uint64_t) { return PartVerdict::Continue; }, again);
            std::sort(again.begin(), again.end());
            EXPECT_EQ(again, result);
            return result;
        };
        // A search that takes up the sums another offered, and sums of small random weights (any
        // weighted sum of the equations holds), one at each of its checks, so at every depth of
        // its path.
        const auto adopting = [&](const FastModel::Tuning& tuning) {
            const FastModel model(letters, total, tuning);
            FastModel::Domains root;
            std::vector<Candidate> result;
            if (!model.initialise(root)) return result;
            SharedSums offered;
            PartSearch first(model, &offered);
            first.run(root, [](std::uint64_t) { return PartVerdict::Continue; }, result);
            result.clear();
            std::size_t seen = 0;
            std::vector<std::vector<int>> sums = offered.since(seen, nullptr);
            sumsOffered += sums.size();
            std::mt19937 random(static_cast<unsigned>(sums.size()));
            std::uniform_int_distribution<int> weight(-1, 1);
            for (int k = 0; k < 40; ++k) {
                std::vector<int> weights(static_cast<size_t>(model.variableCount()));
                for (int& w : weights) w = weight(random);
                sums.push_back(std::move(weights));
            }
            SharedSums fed;
            PartSearch second(model, &fed);
            size_t next = 0;
            second.run(root,
                       [&](std::uint64_t) {
                           if (next < sums.size()) fed.offer(sums[next++], &offered);
                           return PartVerdict::Continue;
                       },
                       result);
            std::sort(result.begin(), result.end());
            return result;
        };
        const std::vector<Candidate> expected = candidates(never);
        EXPECT_EQ(candidates(learnAlways), expected);
        EXPECT_EQ(candidates(keepEarly), expected);
        EXPECT_EQ(candidates(learnAndKeepEarly), expected);
        EXPECT_EQ(candidates(learnKeepAndRankEarly), expected);
        EXPECT_EQ(adopting(offerEarly), expected);
        found += static_cast<int>(expected.size());
    }
    EXPECT_GT(found, 10);  // there were combinations to lose
    EXPECT_GT(sumsOffered, 0u);
}

// The templates whose results are known, and the small cases around the limit and the ranges.
class FastSearchKnownTemplate : public ::testing::TestWithParam<testing::NamedTemplate> {};

TEST_P(FastSearchKnownTemplate, SameAsPlain) { ExpectSameAsPlain(GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Templates, FastSearchKnownTemplate,
    ::testing::Values(
        testing::NamedTemplate{"default_template", "This sentence contains _____ T's,  ____ N's and ____ vowels."},
        testing::NamedTemplate{"first_sample", "This sentence contains __I's, __ T's and __ S's."},
        testing::NamedTemplate{"second_sample",
                               "Count the   __ a's ,  __ vowels, __ 'I's, and ___ consonants in this sentence."},
        testing::NamedTemplate{"hat_sentence", "This hat contains exactly ___ S's, ___ I's, and ___ E's."},
        testing::NamedTemplate{"no_blank", "Nothing to fill here."},
        testing::NamedTemplate{"empty", ""},
        testing::NamedTemplate{"letter_base_over_a_hundred", LetterBaseOverAHundred},
        testing::NamedTemplate{"one_underscore", "_ E's"},
        testing::NamedTemplate{"one_blank", "__ T's"},
        testing::NamedTemplate{"same_letter_twice", "__ E's and __ E's"},
        testing::NamedTemplate{"letters_far_apart", "__ A's, __ Q's and __ Z's"},
        testing::NamedTemplate{"both_letter_classes", "__ vowels and __ consonants"},
        testing::NamedTemplate{"letter_in_the_fixed_text", "__ D's in one hundred"}),
    testing::TemplateName);

TEST(FastSearch, LetterLimitRejectsAsThePlainSearchDoes) {
    for (const char* text : {"_ E's", "__ T's", "__ N's and __ E's", "__ vowels, __ T's"}) {
        for (int limit = 0; limit <= 4; ++limit) ExpectSameAsPlain(text, limit);
    }
}

TEST(FastSearch, ThirdSampleHasItsOneSolution) {
    const char* const text =
        "Here's a program to investigate autograms.  It has __ A's,, __ B's, , __ C's, , __ D's,  and __ E's "
        "along with lots of other letters.";
    const Observed fast = RunOn(text, Method::Fast);
    ASSERT_EQ(fast.solutions.size(), 1u);
    std::vector<std::string> words;
    for (const auto& slot : fast.solutions[0].slots) words.push_back(std::get<2>(slot));
    EXPECT_THAT(words, ::testing::ElementsAre("", "", "NINE", "ONE", "ONE", "TWO", "THIRTEEN"));
    EXPECT_TRUE(fast.finalExact);
    EXPECT_EQ(fast.finalSteps, 560745083.0L);
}

TEST(FastSearch, SameMemoAsThePlainSearch) {
    for (const char* memo : {"This sentence contains _____ T's,  ____ N's and ____ vowels.\r\n\r\n",
                             "This hat contains exactly ___ S's, \r\n___ I's, and ___ E's.\r\n\r\n",
                             "Nothing to fill here.\r\n"}) {
        const auto plain = testing::SearchMemo(memo, SearchMethod::Plain);
        const auto fast = testing::SearchMemo(memo, SearchMethod::Fast);
        EXPECT_EQ(fast.memoText, plain.memoText);
        EXPECT_EQ(fast.outcome.steps, plain.outcome.steps);
        EXPECT_EQ(fast.outcome.solutions, plain.outcome.solutions);
        EXPECT_EQ(fast.messages, plain.messages);
    }
}

// Raised before the run, the stop flag ends it at its first call, also when nothing can be true.
TEST(FastSearch, StopFlagRaisedBeforehandEndsAtTheFirstCall) {
    for (const char* text : {"This sentence contains _____ T's,  ____ N's and ____ vowels.", LetterBaseOverAHundred}) {
        for (Method method : {Method::Plain, Method::Fast}) {
            SCOPED_TRACE(text);
            SearchState state;
            testing::RecordingHost messages;
            std::int32_t total = 0;
            ParseTemplate(UpperAscii(text), state.Letters, total, messages);
            state.LetterLimit = total;
            state.StopFlag = 1;
            Observed seen;
            ObservingHost host(state, seen);
            if (method == Method::Plain) {
                CombinationSearch(state, host, NumberFormat{}).SearchFrom(0);
            } else {
                FastSearch(state, host, NumberFormat{});
            }
            EXPECT_EQ(state.StepCount, StepTally(1));
            EXPECT_EQ(state.SolutionCount, 0);
        }
    }
}

const char* const SixteenLetters =
    "This sentence has __ E's, __ F's, __ G's, __ H's, __ I's, __ L's, __ N's, __ O's, __ R's, __ S's, "
    "__ T's, __ U's, __ V's, __ W's, __ X's and __ Y's.";

std::string Pangram() {
    std::string text = "This pangram contains";
    for (char c = 'A'; c < 'Z'; ++c) text += std::string(" __ ") + c + "'s,";
    text.back() = ' ';
    return text + "and __ Z's.";
}

// A stop asked for inside the event handling ends even a long run at once, with the count it has
// reached: never past the full count, never going back.
TEST(FastSearch, StopInsideEventsEndsALongRun) {
    for (const std::string& text : {std::string(SixteenLetters), Pangram()}) {
        SCOPED_TRACE(text);
        const StepTally all = CallsOf(text);
        EXPECT_FALSE(all.fits64());
        const Observed fast = RunOn(text, Method::Fast, -1, [](SearchState& state) { state.StopFlag = 1; });
        EXPECT_EQ(fast.events, 1);
        EXPECT_LT(fast.finalSteps, all.value());
        EXPECT_TRUE(std::is_sorted(fast.progressSteps.begin(), fast.progressSteps.end()));
        for (long double steps : fast.progressSteps) EXPECT_LE(steps, fast.finalSteps);
    }
    EXPECT_GT(CallsOf(Pangram()).value(), 5.9e51L);
    EXPECT_LT(CallsOf(Pangram()).value(), 6.0e51L);
}

// Each solution a stopped run reports is one the whole run reports, with the same count.
TEST(FastSearch, StoppedRunKeepsTheSolutionsSoFar) {
    const char* const text = "This sentence contains _____ T's,  ____ N's and ____ vowels.";
    const Observed whole = RunOn(text, Method::Fast);
    ASSERT_EQ(whole.solutions.size(), 2u);
    const Observed stopped = RunOn(text, Method::Fast, -1, {}, [](SearchState& state) { state.StopFlag = 1; });
    ASSERT_EQ(stopped.solutions.size(), 1u);
    EXPECT_EQ(stopped.solutions[0], whole.solutions[0]);
    EXPECT_GE(stopped.finalSteps, whole.solutions[0].steps);
    EXPECT_LT(stopped.finalSteps, whole.finalSteps);
}

// The search that never cuts its work, alone: what every way of cutting it must agree with.
Observed RunUncut(std::string_view text) {
    SplitPolicy uncut;
    uncut.rootTrial = std::numeric_limits<std::uint64_t>::max();
    return RunOn(text, Method::Fast, -1, {}, {}, 0.001, &uncut);
}

// Too large for the plain search, but every way of cutting the work must agree with the search
// that never cuts it: the same solutions at the same counts, in the plain order. Here nodes cut
// short keep combinations that lie between the entries of their children, and a child's own
// solutions come both before and after them.
TEST(FastSearch, EveryWayOfCuttingAgreesWithTheUncutSearch) {
    const char* const text = "This sentence has __ X's, __ F's, __ consonants, __ D's, __ vowels, __ consonants, __ O's, "
                             "__ T's, __ L's, __ F's, and more.";
    const Observed whole = RunUncut(text);
    ASSERT_EQ(whole.solutions.size(), 5u);
    for (Method method : {Method::Fast, Method::FastOnThreeThreads, Method::FastSplitToTheLeaves,
                          Method::FastGivenUpOften, Method::FastSplitOftenOnThreeThreads}) {
        SCOPED_TRACE("fast search " + std::to_string(static_cast<int>(method)));
        const Observed cut = RunOn(text, method);
        EXPECT_EQ(cut.solutions, whole.solutions);
        EXPECT_EQ(cut.finalCount, whole.finalCount);
    }
    for (const std::uint64_t budget : {8u, 16u, 32u}) {
        for (const bool share : {false, true}) {
            SCOPED_TRACE("every node given up after " + std::to_string(budget) + " assignments" +
                         (share ? ", shared out for waiting threads" : ", split for waiting threads"));
            SplitPolicy often;
            often.rootTrial = often.splitAfter = often.splitForIdleAfter = often.shareForIdleAfter = budget;
            often.splitAtOnceLevels = 0;
            often.shareAfterSeconds = share ? 0 : std::numeric_limits<double>::infinity();
            // Only threads that wait get shares.
            const std::vector<Method> methods = share ? std::vector{Method::FastOnThreeThreads}
                                                      : std::vector{Method::Fast, Method::FastOnThreeThreads};
            for (Method method : methods) {
                const Observed cut = RunOn(text, method, -1, {}, {}, 0.001, &often);
                EXPECT_EQ(cut.solutions, whole.solutions);
                EXPECT_EQ(cut.finalCount, whole.finalCount);
            }
        }
        // The node in front hands its first part in the plain order to a nested search instead,
        // and goes on; the parts do the same in turn, down to single combinations. On three
        // threads, the others split or share out theirs meanwhile.
        SCOPED_TRACE("the node in front giving up its first part after " + std::to_string(budget) + " assignments");
        SplitPolicy front;
        front.rootTrial = front.splitAfter = front.splitForIdleAfter = front.shareForIdleAfter = budget;
        front.shareAfterSeconds = budget == 16 ? 0 : std::numeric_limits<double>::infinity();
        front.giveUpFront = true;
        for (Method method : {Method::Fast, Method::FastOnThreeThreads}) {
            const Observed cut = RunOn(text, method, -1, {}, {}, 0.001, &front);
            EXPECT_EQ(cut.solutions, whole.solutions);
            EXPECT_EQ(cut.finalCount, whole.finalCount);
        }
    }
}

// The runs' own policies with the count stalled at almost every reading of the clock from the
// start: the nodes in front give up their first parts over and over, and on three threads the
// waiting ones in front have theirs cut off too.
TEST(FastSearch, CountStalledAtEveryMomentAgreesWithTheUncutSearch) {
    const char* const text = "Here we count __ E's, __ I's, __ N's, __ O's, __ R's, __ S's, __ T's, __ V's, __ vowels, "
                             "__ N's and __ consonants.";
    const Observed whole = RunUncut(text);
    ASSERT_GT(whole.solutions.size(), 0u);
    for (Method method : {Method::Fast, Method::FastOnThreeThreads}) {
        SCOPED_TRACE(method == Method::Fast ? "alone" : "on three threads");
        SplitPolicy stalling = SplitPolicy::ForJobs(method == Method::Fast ? 1 : 3);
        stalling.rootTrialSeconds = stalling.stallSeconds = 0.0005;
        stalling.stallFromSeconds = 0;
        const Observed cut = RunOn(text, method, -1, {}, {}, 0.001, &stalling);
        EXPECT_EQ(cut.solutions, whole.solutions);
        EXPECT_EQ(cut.finalCount, whole.finalCount);
    }
}

// Stopped at any moment, a run reports the count at which the plain search stands at the point of
// its order up to which everything is decided: it has reported exactly the solutions the whole run
// finds before that count, each at its own count, and what it showed on the way never went back
// nor past it. On one thread, where the moments repeat, later stops report larger counts.
TEST(FastSearch, StopsAtSeveralMomentsReportDecidedCounts) {
    const char* const text =
        "Here we count __ E's, __ I's, __ N's, __ O's, __ R's, __ S's, __ T's, __ V's, __ vowels and __ consonants.";
    constexpr double ClockStep = 0.010;  // an event pause at about every third reading
    for (Method method : {Method::Fast, Method::FastOnThreeThreads}) {
        SCOPED_TRACE(method == Method::Fast ? "one thread" : "three threads");
        // The run's own policy at a smaller scale, so that a run of milliseconds is cut as a run of
        // seconds would be.
        SplitPolicy policy = SplitPolicy::ForJobs(method == Method::Fast ? 1 : 3);
        policy.rootTrial = 32;
        policy.rootTrialSeconds = std::numeric_limits<double>::infinity();
        // Alone, a cut moves the count past one part in the plain order rather than past the
        // first of many: cut as often as the stops come.
        policy.splitAfter = method == Method::Fast ? 64 : 256;
        policy.splitForIdleAfter = policy.shareForIdleAfter = 8;
        const Observed whole = RunOn(text, method, -1, {}, {}, ClockStep, &policy);
        ASSERT_EQ(whole.solutions.size(), 2u);
        EXPECT_EQ(whole.finalCount, CallsOf(text));
        StepTally previous;
        int stopsBetweenSolutions = 0;
        for (int pauses = 1; pauses < whole.events; pauses += 1 + whole.events / 16) {
            SCOPED_TRACE("stopped at event pause " + std::to_string(pauses));
            int seenPauses = 0;
            const Observed stopped = RunOn(text, method, -1, [&](SearchState& state) {
                if (++seenPauses == pauses) state.StopFlag = 1;
            }, {}, ClockStep, &policy);
            if (seenPauses < pauses) continue;  // threads went faster this time: not stopped
            std::vector<Observed::Solution> before;
            for (const Observed::Solution& s : whole.solutions)
                if (s.count <= stopped.finalCount) before.push_back(s);
            EXPECT_EQ(stopped.solutions, before);
            EXPECT_LT(stopped.finalCount, whole.finalCount);
            EXPECT_TRUE(std::is_sorted(stopped.progressSteps.begin(), stopped.progressSteps.end()));
            for (long double steps : stopped.progressSteps) EXPECT_LE(steps, stopped.finalSteps);
            if (method == Method::Fast) {
                EXPECT_LT(previous, stopped.finalCount);
                previous = stopped.finalCount;
            }
            stopsBetweenSolutions += before.size() == 1;
        }
        if (method == Method::Fast) {
            EXPECT_GT(stopsBetweenSolutions, 0);  // the moments cover the run
        }
    }
}

}  // namespace
}  // namespace quorvel
