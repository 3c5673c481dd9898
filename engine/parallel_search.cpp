#include "parallel_search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "combination_search.h"
#include "fast_search.h"

namespace quorvel {

namespace {

// Enough parts that a thread that drew an easy part soon takes another, few enough that each part
// is still worth a thread's start-up.
constexpr int PartsPerThread = 4;
constexpr auto EventInterval = std::chrono::milliseconds(30);

struct FoundSolution {
    TLetterArray letters;
    StepTally stepsInPart;  // the part's own count when it was found
};

struct Part {
    int lo = 0;
    int hi = -1;
    // Written by the thread that searches the part; read by the caller once `done` is set.
    std::vector<FoundSolution> solutions;
    StepTally steps;
    bool done = false;
    StepTally stepsSoFar;  // progress while it runs, under the mutex
};

class Parts {
public:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Part> parts;
    std::atomic<size_t> nextToTake{0};
    std::atomic<int> stopAll{0};
};

// The host of one part's search, on its worker thread: keeps the solutions, passes progress and
// the stop request between the part and the caller.
class PartHost final : public SearchHost {
public:
    PartHost(Parts& shared, Part& part, SearchState& local)
        : shared_(shared), part_(part), local_(local) {}

    void showProgress(std::string_view) override { publish(); }
    void processPendingEvents() override {
        publish();
        if (shared_.stopAll.load() > 0) local_.StopFlag.store(1);
    }
    void acceptSolution(const TLetterArray& letters) override {
        part_.solutions.push_back(FoundSolution{letters, local_.StepCount});
    }

private:
    void publish() {
        std::lock_guard lock(shared_.mutex);
        part_.stepsSoFar = local_.StepCount;
    }
    Parts& shared_;
    Part& part_;
    SearchState& local_;
};

// What every part starts from: the parsed slots, copied before the threads start, since the caller
// goes on to write each solution into its own slots while the threads still run.
struct Start {
    TLetterArray letters;
    std::int32_t letterLimit = 0;
    std::int32_t letterTotal = 0;
};

void SearchParts(Parts& shared, const Start& start, const NumberFormat& format) {
    for (;;) {
        const size_t index = shared.nextToTake.fetch_add(1);
        if (index >= shared.parts.size()) return;
        Part& part = shared.parts[index];
        SearchState local;
        local.Letters = start.letters;
        local.LetterLimit = start.letterLimit;
        local.LetterTotal = start.letterTotal;
        local.StopFlag.store(shared.stopAll.load());
        PartHost host(shared, part, local);
        FastSearchSlice(local, host, format, part.lo, part.hi);
        std::lock_guard lock(shared.mutex);
        part.steps = local.StepCount;
        part.stepsSoFar = local.StepCount;
        part.done = true;
        shared.changed.notify_all();
    }
}

}  // namespace

void ParallelFastSearch(SearchState& state, SearchHost& host, const NumberFormat& format, int jobs) {
    const TLetterArray& letters = state.Letters;
    int first = -1;
    for (int k = 0; k < static_cast<int>(letters.size()); ++k) {
        if (letters[static_cast<size_t>(k)].active()) {
            first = k;
            break;
        }
    }
    const SlotRange range = first >= 0 ? RangeOf(letters, first) : SlotRange{};
    if (jobs <= 1 || range.width() < 2) {
        FastSearch(state, host, format);
        return;
    }

    Parts shared;
    const int partCount = static_cast<int>(
        std::min<long long>(range.width(), static_cast<long long>(jobs) * PartsPerThread));
    for (int i = 0; i < partCount; ++i) {
        Part part;
        part.lo = range.lo + static_cast<int>(static_cast<long long>(range.width()) * i / partCount);
        part.hi = range.lo + static_cast<int>(static_cast<long long>(range.width()) * (i + 1) / partCount) - 1;
        shared.parts.push_back(std::move(part));
    }
    const Start start{state.Letters, state.LetterLimit, state.LetterTotal};
    const int threadCount = std::min(jobs, partCount);
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(threadCount));
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back(SearchParts, std::ref(shared), std::cref(start), std::cref(format));

    // Hands on the parts' results in part order, as they finish; in between, keeps the host's
    // events going and shows how far the threads have come together.
    StepTally delivered;  // the counts of the parts handed on so far
    size_t next = 0;
    auto lastEvents = std::chrono::steady_clock::now();
    std::unique_lock lock(shared.mutex);
    while (next < shared.parts.size()) {
        shared.changed.wait_for(lock, EventInterval, [&] { return shared.parts[next].done; });
        while (next < shared.parts.size() && shared.parts[next].done) {
            Part& part = shared.parts[next];
            lock.unlock();
            for (FoundSolution& found : part.solutions) {
                ++state.SolutionCount;
                state.Letters = std::move(found.letters);
                state.StepCount = delivered + found.stepsInPart;
                host.acceptSolution(state.Letters);
                host.showProgress(ProgressText(state.StepCount, format));
            }
            part.solutions.clear();
            delivered.add(part.steps);
            lock.lock();
            ++next;
        }
        if (std::chrono::steady_clock::now() - lastEvents < EventInterval) continue;

        StepTally reached = delivered;
        for (size_t i = next; i < shared.parts.size(); ++i) reached.add(shared.parts[i].stepsSoFar);
        lock.unlock();
        state.StepCount = reached;
        host.showProgress(ProgressText(reached, format));
        host.processPendingEvents();
        lastEvents = std::chrono::steady_clock::now();
        if (state.StopFlag.load() > 0) shared.stopAll.store(1);
        lock.lock();
    }
    lock.unlock();
    for (std::thread& t : threads) t.join();
    // Past 2^64 the count is a float, and adding the parts in another order rounds differently;
    // a run that was not stopped ends on the closed form, as the one-thread search does.
    state.StepCount = shared.stopAll.load() > 0 ? delivered : CallsFrom(start.letters, 0);
}

}  // namespace quorvel
