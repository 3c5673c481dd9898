// The fast search's driver: hands the nodes of the plain enumeration's tree to one thread or many,
// and passes what they decide on to the host in the plain order.
#include "fast_search.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "combination_search.h"
#include "node_work.h"

namespace quorvel {

namespace {

// Threads past this many only wait on one another for the frontier; they find no more work.
constexpr int MostThreads = 64;
// A thread searches parts nested in the ones they were cut from at most this deep (each level
// keeps a search's stack); past it, the part in front goes on uncut. Measured: at most five deep
// on the templates of 24 to 35 blanks.
constexpr size_t MostNestedParts = 64;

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
        FillSlot(r, range.hi);
        r.Total = 0;
    }
    EvaluateCombination(letters, state.LetterLimit);
}

// What a node that was not stopped became: its combinations, or its children.
void Record(SearchFrontier& frontier, const SearchFrontier::Key& taken, NodeOutcome outcome) {
    if (outcome.verdict == PartVerdict::Split)
        frontier.split(taken, std::move(outcome.children), std::move(outcome.found));
    else
        frontier.finish(taken, std::move(outcome.found));
}

class FastRun {
public:
    FastRun(SearchState& state, SearchHost& host, const NumberFormat& format, const SplitPolicy& split)
        : state_(state), host_(host), format_(format), split_(split), model_(state.Letters, state.LetterLimit),
          plain_(state.Letters), lastEvents_(host.clockSeconds()) {}

    // Runs to the end or to a stop; false when stopped.
    bool run(int jobs) {
        state_.StepCount = StepTally(1);  // the first call, before the stop flag is first read
        lastMove_ = started_ = host_.clockSeconds();
        if (stopAsked()) return false;
        PlainNode root{StepTally(1), 0, {}};
        if (!model_.initialise(root.domains)) return true;
        SearchFrontier frontier(std::move(root), plain_.total());
        // Most templates end within the root's trial: threads only for those that do not.
        alone_ = jobs <= 1;
        if (!workOnce(frontier)) return false;
        if (frontier.finished()) return true;
        return jobs <= 1 ? runAlone(frontier) : runTogether(frontier, std::min(jobs, MostThreads));
    }

private:
    bool stopAsked() const { return state_.StopFlag.load(std::memory_order_relaxed) > 0; }
    std::uint64_t budget(const PlainNode& node) const {
        return node.splits == 0 ? split_.rootTrial : split_.splitAfter;
    }
    bool splitAtOnce(const PlainNode& node) const {
        return budget(node) == 0 || (node.splits > 0 && node.splits < split_.splitAtOnceLevels);
    }

    bool runAlone(SearchFrontier& frontier) {
        while (frontier.waiting())
            if (!workOnce(frontier)) return false;
        return true;
    }

    // The earliest waiting node, on the calling thread; false on a stop. `level`: how many
    // searches on this thread wait for it (see giveUpFrontAlone).
    bool workOnce(SearchFrontier& frontier, size_t level = 0) {
        std::optional<SearchFrontier::Taken> taken = frontier.take();
        return workAlone(frontier, std::move(taken->node), taken->key, level);
    }

    bool workAlone(SearchFrontier& frontier, PlainNode node, SearchFrontier::Key taken, size_t level) {
        NodeWork& work = workerAt(aloneWorks_, level);
        const std::uint64_t limit = budget(node);
        // The root's trial ends by the clock too, counted from its first check (one reading per
        // check, as the event pauses are kept by).
        bool trial = node.splits == 0;
        std::optional<double> trialEnd;
        std::uint64_t cutAt = 0;
        // On many threads the root's trial ends in shares in its own order, which start them all
        // at once.
        const bool rootOfMany = !alone_ && node.splits == 0;
        const bool giveUp = split_.giveUpFront && !rootOfMany;
        const PartVerdict cut = rootOfMany ? PartVerdict::Share : PartVerdict::Split;
        auto check = [&](std::uint64_t assignments) {
            if (!giveUp && assignments >= limit) return cut;
            const double now = host_.clockSeconds();
            bool due = assignments - cutAt >= limit;
            if (trial) {
                if (!trialEnd) trialEnd = now + split_.rootTrialSeconds;
                due |= now >= *trialEnd;
            } else {
                due |= stalledAt(frontier.decided(), now);
            }
            if (due) {
                if (!giveUp) return cut;
                trial = false;
                cutAt = assignments;
                if (!giveUpFrontAlone(frontier, work, taken, level, now)) return PartVerdict::Stop;
            }
            return keepHostGoing(frontier.decided(), now) ? PartVerdict::Continue : PartVerdict::Stop;
        };
        const bool splitNow = splitAtOnce(node);
        NodeOutcome outcome = work.process(std::move(node), splitNow, check);
        if (outcome.verdict == PartVerdict::Stop) return false;
        Record(frontier, taken, std::move(outcome));
        return handOn(frontier.takeDecided()) && keepHostGoing(frontier.decided());
    }

    // The node being searched as `taken` on the calling thread gives up its first part in the
    // plain order, which is searched at once, nested, so that the count moves past it; the node
    // then goes on where it was. False on a stop.
    bool giveUpFrontAlone(SearchFrontier& frontier, NodeWork& work, SearchFrontier::Key& taken, size_t level,
                          double now) {
        if (level + 1 >= MostNestedParts) return true;
        std::optional<NodeWork::FrontPart> part = work.giveUpFront();
        if (!part) return true;
        const std::optional<SearchFrontier::Key> front = frontier.giveUpFront(taken, part->rest, part->front);
        cutMade(now);
        if (front && !workAlone(frontier, std::move(*part->front), *front, level + 1)) return false;
        // The nodes it was split into, if it was.
        while (std::optional<SearchFrontier::Taken> next = frontier.takeBefore(taken))
            if (!workAlone(frontier, std::move(next->node), next->key, level + 1)) return false;
        return true;
    }

    // A part given up has half as long as its node had to move the count before it is cut in its
    // turn.
    void cutMade(double now) {
        if (std::isfinite(split_.stallSeconds)) lastMove_ = std::max(lastMove_, now - split_.stallSeconds / 2);
    }

    NodeWork& workerAt(std::vector<std::unique_ptr<NodeWork>>& works, size_t level) {
        while (works.size() <= level) works.push_back(std::make_unique<NodeWork>(model_, plain_, &sharedSums_));
        return *works[level];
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
        std::atomic<bool> sharing{false};  // whether nodes are shared out for idle threads
        // Raised by the calling thread each time it finds the count stalled (and again while it
        // stays so, at most every half stall): at each, every node in front is cut once.
        std::atomic<std::uint64_t> stalls{0};
    };

    void work(Shared& shared, std::stop_token stop) {
        std::vector<std::unique_ptr<NodeWork>> works;  // one per search waiting on the one nested in it
        std::unique_lock lock(shared.mutex);
        for (;;) {
            shared.idle.fetch_add(1);
            shared.workChanged.wait(lock, stop, [&] { return shared.frontier.waiting() || shared.frontier.drained(); });
            shared.idle.fetch_sub(1);
            if (stop.stop_requested() || !shared.frontier.waiting()) return;
            SearchFrontier::Taken taken = *shared.frontier.take();
            lock.unlock();
            const bool done = workTogether(shared, stop, works, std::move(taken.node), taken.key, 0);
            lock.lock();
            if (!done) return;
        }
    }

    // Searches `node`, taken as `taken`, on a worker thread, and records what it became; false when
    // the run ends. Called without the lock.
    bool workTogether(Shared& shared, std::stop_token& stop, std::vector<std::unique_ptr<NodeWork>>& works,
                      PlainNode node, SearchFrontier::Key taken, size_t level) {
        NodeWork& work = workerAt(works, level);
        const std::uint64_t limit = budget(node);
        std::uint64_t sharedAt = 0, cutAt = 0;
        bool ended = false;  // by a stop or a failure, in a part searched within this one
        // Only the nodes in front hold the count back; the others go on until a thread waits.
        std::uint64_t stallsSeen = shared.stalls.load(std::memory_order_relaxed);
        auto check = [&](std::uint64_t assignments) {
            // The flag too: a stop asked for while the calling thread handles the host's events
            // is heard at once, not once those events are done.
            if (stop.stop_requested() || stopAsked()) return PartVerdict::Stop;
            const std::uint64_t stalls = shared.stalls.load(std::memory_order_relaxed);
            if (stalls != stallsSeen || assignments - cutAt >= limit) {
                stallsSeen = stalls;
                cutAt = assignments;
                bool inFront = false;
                {
                    std::lock_guard hold(shared.mutex);
                    inFront = shared.frontier.inFront(taken);
                }
                if (inFront) {
                    if (!split_.giveUpFront) return PartVerdict::Split;
                    if (!giveUpFrontTogether(shared, stop, works, work, taken, level)) {
                        ended = true;
                        return PartVerdict::Stop;
                    }
                    return PartVerdict::Continue;
                }
            }
            if (shared.idle.load(std::memory_order_relaxed) == 0) return PartVerdict::Continue;
            if (shared.sharing.load(std::memory_order_relaxed)) {
                if (assignments - sharedAt < split_.shareForIdleAfter) return PartVerdict::Continue;
                // What the search has not begun, at the shallowest branch of its path that has
                // any. A search with nothing left to give goes on.
                std::vector<PlainNode> shares = work.giveAway();
                if (shares.empty()) return PartVerdict::Continue;
                sharedAt = assignments;
                std::lock_guard hold(shared.mutex);
                shared.frontier.addShares(taken, std::move(shares));
                shared.workChanged.notify_all();
                return PartVerdict::Continue;
            }
            if (assignments >= split_.splitForIdleAfter) return PartVerdict::Split;
            return PartVerdict::Continue;
        };
        NodeOutcome outcome;
        try {
            const bool splitNow = splitAtOnce(node);
            outcome = work.process(std::move(node), splitNow, check);
        } catch (...) {
            std::lock_guard hold(shared.mutex);
            shared.failure = std::current_exception();
            shared.moved = true;
            shared.decidedMoved.notify_all();
            return false;
        }
        if (ended || outcome.verdict == PartVerdict::Stop) return false;
        std::lock_guard hold(shared.mutex);
        Record(shared.frontier, taken, std::move(outcome));
        shared.moved = true;
        shared.workChanged.notify_all();
        shared.decidedMoved.notify_all();
        return true;
    }

    // As giveUpFrontAlone, on a worker thread: the part is searched on it, nested. False when the
    // run ends.
    bool giveUpFrontTogether(Shared& shared, std::stop_token& stop, std::vector<std::unique_ptr<NodeWork>>& works,
                             NodeWork& work, SearchFrontier::Key& taken, size_t level) {
        if (level + 1 >= MostNestedParts) return true;
        std::optional<NodeWork::FrontPart> part = work.giveUpFront();
        if (!part) return true;
        std::optional<SearchFrontier::Key> front;
        {
            std::lock_guard hold(shared.mutex);
            front = shared.frontier.giveUpFront(taken, part->rest, part->front);
            shared.moved = true;
            shared.decidedMoved.notify_all();
        }
        // The parts cut off the waiting nodes in front are left to the threads that take nodes:
        // searched here, nested, they held nodes in front back behind work that was not.
        return !front || workTogether(shared, stop, works, std::move(*part->front), *front, level + 1);
    }

    // A jthread asks its own thread to stop only as it is destroyed, after the one before it was
    // joined: the workers would hear a stop one after another, each a check later than the last.
    struct WorkerThreads {
        std::vector<std::jthread> threads;
        ~WorkerThreads() {
            for (std::jthread& t : threads) t.request_stop();
        }
    };

    // The calling thread hands on what the workers decide and keeps the host's events going.
    bool runTogether(SearchFrontier& frontier, int jobs) {
        Shared shared(frontier);
        const NodeWork cutter(model_, plain_);  // cuts the waiting nodes in front
        WorkerThreads workers;  // joined before `shared` goes, whatever ends the run
        for (int t = 0; t < jobs; ++t)
            workers.threads.emplace_back([this, &shared](std::stop_token stop) { work(shared, stop); });
        const auto wake = std::chrono::duration<double>(EventIntervalSeconds / 4);
        // One reading of the clock per round, which the event pauses are kept by: a reading that
        // they did not look at could put the next pause off by a reading.
        double now = host_.clockSeconds();
        const double shareFrom = now + split_.shareAfterSeconds;
        for (;;) {
            if (!shared.sharing.load(std::memory_order_relaxed) && now >= shareFrom)
                shared.sharing.store(true, std::memory_order_relaxed);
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
            if (stalledAt(reached, now)) {
                if (split_.giveUpFront) {
                    std::lock_guard hold(shared.mutex);
                    shared.frontier.cutWaitingInFront([&](PlainNode& node) { return cutter.cutFront(node); });
                    shared.workChanged.notify_all();
                }
                shared.stalls.fetch_add(1, std::memory_order_relaxed);
                cutMade(now);
            }
            if (!handOn(std::move(decided))) return false;
            if (finished) return true;
            now = host_.clockSeconds();
            if (!keepHostGoing(reached, now)) return false;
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
            FillSlot(r, values[static_cast<size_t>(model_.variableOfSlot(static_cast<int>(k)))]);
        }
        return EvaluateCombination(letters, state_.LetterLimit);
    }

    // Whether the decided count has stood still for split_.stallSeconds up to `now`.
    bool stalledAt(const StepTally& decided, double now) {
        if (lastDecided_ < decided) {
            lastDecided_ = decided;
            lastMove_ = now;
        }
        return now - lastMove_ >= split_.stallSeconds && now - started_ >= split_.stallFromSeconds;
    }

    // Once an event interval has passed: the count decided so far, then the host's events. False
    // when a stop was asked for.
    bool keepHostGoing(const StepTally& decided) { return keepHostGoing(decided, host_.clockSeconds()); }
    bool keepHostGoing(const StepTally& decided, double now) {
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
    const SplitPolicy split_;
    const FastModel model_;
    const PlainCount plain_;
    // What the searches of the run learn that lasts, for one another: those of every thread, and
    // those nested in one another.
    SharedSums sharedSums_;
    // The calling thread's workers, one per search waiting on the one nested in it.
    std::vector<std::unique_ptr<NodeWork>> aloneWorks_;
    bool alone_ = true;  // whether the run is on the calling thread alone
    double lastEvents_ = 0;
    // When the decided count last moved, as the calling thread saw it.
    double lastMove_ = 0;
    double started_ = 0;  // when the run began, by the host's clock
    StepTally lastDecided_;
};

}  // namespace

int DefaultJobs() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

SplitPolicy SplitPolicy::ForJobs(int jobs) {
    SplitPolicy policy;
    policy.splitAfter = std::numeric_limits<std::uint64_t>::max();
    policy.stallSeconds = jobs <= 1 ? 0.2 : 0.1;
    if (jobs > 1) policy.stallFromSeconds = 0.2;
    policy.giveUpFront = true;
    if (jobs <= 1) {
        policy.rootTrial = std::numeric_limits<std::uint64_t>::max();
        policy.rootTrialSeconds = 0.3;
    } else {
        policy.rootTrialSeconds = 0.002;
    }
    return policy;
}

void ParallelFastSearch(SearchState& state, SearchHost& host, const NumberFormat& format, int jobs) {
    ParallelFastSearch(state, host, format, jobs, SplitPolicy::ForJobs(jobs));
}

void ParallelFastSearch(SearchState& state, SearchHost& host, const NumberFormat& format, int jobs,
                        const SplitPolicy& split) {
    if (!FastModel::Fits(state.Letters)) {
        CombinationSearch(state, host, format).SearchFrom(0);
        return;
    }
    FastRun run(state, host, format, split);
    if (run.run(jobs)) {
        state.StepCount = CallsFrom(state.Letters, 0);
        LeaveLastCombination(state);
    }
}

}  // namespace quorvel
