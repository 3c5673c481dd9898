// The fast search's driver: hands the nodes of the plain enumeration's tree to one thread or many,
// and passes what they decide on to the host in the plain order.
#include "fast_search.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "combination_search.h"
#include "node_work.h"
#include "number_words.h"

namespace quorvel {

namespace {

// How nodes are split into nodes of the next slot in the plain order. Splitting costs work: the
// plain order prunes worse than the free order, and a node given up throws its work so far away.
// It buys a count that moves (it moves as nodes finish) and work for idle threads.
//  - The root is tried for a moment; most templates end within it.
//  - Past that, the top levels are split at once: that costs next to nothing, and the nodes there
//    are where the run's work is.
//  - Below, a node is split when it runs long enough that the count would stall.
//  - While some thread has nothing to do, nodes are split sooner.
constexpr std::uint64_t RootTrial = 1u << 11;     // assignments
constexpr int SplitAtOnceLevels = 2;
constexpr std::uint64_t SplitAfter = 1u << 16;    // about a quarter of a second on one core
constexpr std::uint64_t SplitForIdleAfter = 256;

std::uint64_t SplitBudget(const PlainNode& node) { return node.splits == 0 ? RootTrial : SplitAfter; }
bool SplitAtOnce(const PlainNode& node) { return node.splits > 0 && node.splits < SplitAtOnceLevels; }

// More threads than this only add waiting (no machine this runs on has that many cores).
constexpr int MostThreads = 64;

// The plain search leaves the last combination it tried in the slots: every active slot at the top
// of its range, with the totals of that combination's evaluation. A slot with an empty range stops
// the walk: the slots before it keep their top value and a zero total, the later ones are untouched.
void LeaveLastCombination(SearchState& state) {
    TLetterArray& letters = state.Letters;
    for (size_t k = 0; k < letters.size(); ++k) {
        TLetterrec& r = letters[k];
        if (!r.active()) continue;
        const SlotRange range = RangeOf(letters, static_cast<int>(k));
        if (range.width() == 0) return;
        r.Value = range.hi;
        r.Word = NumberWords[static_cast<size_t>(range.hi)];
        r.Total = 0;
    }
    EvaluateCombination(letters, state.LetterLimit);
}

class FastRun {
public:
    FastRun(SearchState& state, SearchHost& host, const NumberFormat& format)
        : state_(state), host_(host), format_(format), model_(state.Letters, state.LetterLimit),
          plain_(state.Letters), lastEvents_(host.clockSeconds()) {}

    // Runs to the end or to a stop; false when stopped.
    bool run(int jobs) {
        state_.StepCount = StepTally(1);  // the first call, before the stop flag is first read
        if (stopAsked()) return false;
        PlainNode root{StepTally(1), 0, {}};
        if (!model_.initialise(root.domains)) return true;
        SearchFrontier frontier(std::move(root), plain_.total());
        return jobs <= 1 ? runAlone(frontier) : runTogether(frontier, std::min(jobs, MostThreads));
    }

private:
    bool stopAsked() const { return state_.StopFlag.load(std::memory_order_relaxed) > 0; }

    bool runAlone(SearchFrontier& frontier) {
        NodeWork work(model_, plain_);
        while (std::optional<PlainNode> node = frontier.take()) {
            const StepTally at = node->at;
            const std::uint64_t budget = SplitBudget(*node);
            auto check = [&](std::uint64_t assignments) {
                if (assignments >= budget) return PartVerdict::Split;
                return keepHostGoing(frontier.decided()) ? PartVerdict::Continue : PartVerdict::Stop;
            };
            const bool splitNow = SplitAtOnce(*node);
            NodeOutcome outcome = work.process(std::move(*node), splitNow, check);
            if (outcome.verdict == PartVerdict::Stop) return false;
            if (outcome.verdict == PartVerdict::Split)
                frontier.split(at, std::move(outcome.children));
            else
                frontier.finish(at, std::move(outcome.found));
            if (!handOn(frontier.takeDecided()) || !keepHostGoing(frontier.decided())) return false;
        }
        return true;
    }

    // What the worker threads share; every member but the atomics under `mutex`.
    struct Shared {
        explicit Shared(SearchFrontier& f) : frontier(f) {}
        std::mutex mutex;
        std::condition_variable_any workChanged;  // a node to take, or nothing more to come
        std::condition_variable_any decidedMoved;
        SearchFrontier& frontier;
        bool moved = false;
        std::exception_ptr failure;
        std::atomic<int> idle{0};
    };

    void work(Shared& shared, std::stop_token stop) {
        NodeWork work(model_, plain_);
        std::unique_lock lock(shared.mutex);
        for (;;) {
            shared.idle.fetch_add(1);
            shared.workChanged.wait(lock, stop, [&] { return shared.frontier.waiting() || shared.frontier.drained(); });
            shared.idle.fetch_sub(1);
            if (stop.stop_requested() || !shared.frontier.waiting()) return;
            PlainNode node = *shared.frontier.take();
            const StepTally at = node.at;
            lock.unlock();
            const std::uint64_t budget = SplitBudget(node);
            auto check = [&](std::uint64_t assignments) {
                if (stop.stop_requested()) return PartVerdict::Stop;
                const bool split = assignments >= budget ||
                                   (assignments >= SplitForIdleAfter && shared.idle.load(std::memory_order_relaxed) > 0);
                return split ? PartVerdict::Split : PartVerdict::Continue;
            };
            NodeOutcome outcome;
            try {
                const bool splitNow = SplitAtOnce(node);
                outcome = work.process(std::move(node), splitNow, check);
            } catch (...) {
                lock.lock();
                shared.failure = std::current_exception();
                shared.moved = true;
                shared.decidedMoved.notify_all();
                return;
            }
            lock.lock();
            if (outcome.verdict == PartVerdict::Stop) return;
            if (outcome.verdict == PartVerdict::Split)
                shared.frontier.split(at, std::move(outcome.children));
            else
                shared.frontier.finish(at, std::move(outcome.found));
            shared.moved = true;
            shared.workChanged.notify_all();
            shared.decidedMoved.notify_all();
        }
    }

    // The calling thread hands on what the workers decide and keeps the host's events going.
    bool runTogether(SearchFrontier& frontier, int jobs) {
        Shared shared(frontier);
        std::vector<std::jthread> threads;  // joined before `shared` goes, whatever ends the run
        for (int t = 0; t < jobs; ++t)
            threads.emplace_back([this, &shared](std::stop_token stop) { work(shared, stop); });
        const auto wake = std::chrono::duration<double>(EventIntervalSeconds / 4);
        for (;;) {
            std::vector<FoundCombination> decided;
            StepTally reached;
            bool finished = false;
            {
                std::unique_lock lock(shared.mutex);
                shared.decidedMoved.wait_for(lock, wake, [&] { return shared.moved; });
                shared.moved = false;
                if (shared.failure) std::rethrow_exception(shared.failure);
                decided = shared.frontier.takeDecided();
                reached = shared.frontier.decided();
                finished = shared.frontier.finished();
            }
            if (!handOn(std::move(decided))) return false;
            if (finished) return true;
            if (!keepHostGoing(reached)) return false;
        }
    }

    // Shows the solutions among the decided combinations, each at its count; false on a stop.
    bool handOn(std::vector<FoundCombination> decided) {
        for (const FoundCombination& f : decided) {
            state_.StepCount = f.at;
            if (evaluate(f.values)) {
                ++state_.SolutionCount;
                host_.acceptSolution(state_.Letters);
                host_.showProgress(ProgressText(state_.StepCount, format_));
            }
            if (stopAsked()) return false;
        }
        return true;
    }

    bool evaluate(const Candidate& values) {
        TLetterArray& letters = state_.Letters;
        for (size_t k = 0; k < letters.size(); ++k) {
            TLetterrec& r = letters[k];
            if (!r.active()) continue;
            const int v = values[static_cast<size_t>(model_.variableOfSlot(static_cast<int>(k)))];
            r.Value = v;
            r.Word = NumberWords[static_cast<size_t>(v)];
        }
        return EvaluateCombination(letters, state_.LetterLimit);
    }

    // Once an event interval has passed: the count decided so far, then the host's events. False
    // when a stop was asked for.
    bool keepHostGoing(const StepTally& decided) {
        const double now = host_.clockSeconds();
        if (now - lastEvents_ >= EventIntervalSeconds) {
            if (state_.StepCount < decided) state_.StepCount = decided;
            host_.showProgress(ProgressText(state_.StepCount, format_));
            host_.processPendingEvents();
            lastEvents_ = now;
        }
        return !stopAsked();
    }

    SearchState& state_;
    SearchHost& host_;
    const NumberFormat& format_;
    const FastModel model_;
    const PlainCount plain_;
    double lastEvents_ = 0;
};

}  // namespace

int DefaultJobs() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

void ParallelFastSearch(SearchState& state, SearchHost& host, const NumberFormat& format, int jobs) {
    if (!FastModel::Fits(state.Letters)) {
        CombinationSearch(state, host, format).SearchFrom(0);
        return;
    }
    FastRun run(state, host, format);
    if (run.run(jobs)) {
        state.StepCount = CallsFrom(state.Letters, 0);
        LeaveLastCombination(state);
    }
}

}  // namespace quorvel
