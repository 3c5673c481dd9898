#include "fast_search.h"

#include <chrono>
#include <vector>

#include "combination_search.h"
#include "fast_propagator.h"
#include "number_words.h"

namespace quorvel {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto EventInterval = std::chrono::milliseconds(50);
constexpr unsigned ClockCheckMask = 63;  // read the clock once per 64 nodes

// Walks the slots in the plain enumeration's order, so solutions, their numbers and the step count
// at each of them come out as the plain search makes them; every value that propagation rules out
// is accounted for with the closed-form size of its subtree instead of being visited.
class FastRun {
public:
    FastRun(SearchState& state, SearchHost& host, const NumberFormat& format)
        : state_(state), host_(host), format_(format), letters_(state.Letters),
          model_(state.Letters, state.LetterLimit) {
        const int n = static_cast<int>(letters_.size());
        below_.resize(static_cast<size_t>(n) + 1);
        for (int k = 0; k <= n; ++k) below_[static_cast<size_t>(k)] = CallsFrom(letters_, k);
        for (int k = 0; k < n; ++k) range_.push_back(RangeOf(letters_, k));
        stack_.resize(static_cast<size_t>(n) + 1);
        firstActive_ = n;
        for (int k = 0; k < n; ++k) {
            if (letters_[static_cast<size_t>(k)].active()) {
                firstActive_ = k;
                break;
            }
        }
    }

    // Searches the subtrees of the first active slot's values lo..hi; the calls on the way down to
    // that slot are counted when `countPath` is set.
    void run(int lo, int hi, bool countPath) {
        lastEvents_ = Clock::now();
        sliceLo_ = lo;
        sliceHi_ = hi;
        countPath_ = countPath;
        FastModel::Domains& root = stack_[0];
        if (!model_.initialise(root)) {
            // No combination can be true: only the count remains.
            account(sliceCalls());
            return;
        }
        visit(0, root);
    }

    bool stopped() const { return stopped_; }

private:
    // The calls that the slice stands for, all of them skipped.
    StepTally sliceCalls() const {
        const int n = static_cast<int>(letters_.size());
        if (firstActive_ == n) return countPath_ ? below_[0] : StepTally{};
        const SlotRange r = range_[static_cast<size_t>(firstActive_)];
        const int lo = std::max(r.lo, sliceLo_);
        const int hi = std::min(r.hi, sliceHi_);
        StepTally calls = hi >= lo ? StepTally(static_cast<std::uint64_t>(hi - lo + 1)) *
                                         below_[static_cast<size_t>(firstActive_) + 1]
                                   : StepTally{};
        if (countPath_) calls.add(StepTally(static_cast<std::uint64_t>(firstActive_) + 1));
        return calls;
    }

    void showProgressAndEvents() {
        host_.showProgress(ProgressText(state_.StepCount, format_));
        host_.processPendingEvents();
        lastEvents_ = Clock::now();
    }

    // One call of the plain search; true when the run must end.
    bool step(bool counted) {
        if (counted && state_.StepCount.increment()) {
            showProgressAndEvents();
        } else if ((++nodes_ & ClockCheckMask) == 0 && Clock::now() - lastEvents_ >= EventInterval) {
            showProgressAndEvents();
        }
        if (state_.StopFlag.load(std::memory_order_relaxed) > 0) stopped_ = true;
        return stopped_;
    }

    // Calls that are skipped as a whole.
    void account(const StepTally& calls) {
        if (state_.StepCount.add(calls)) showProgressAndEvents();
        if (state_.StopFlag.load(std::memory_order_relaxed) > 0) stopped_ = true;
    }

    void skip(int values, int k) {
        if (values > 0) account(StepTally(static_cast<std::uint64_t>(values)) * below_[static_cast<size_t>(k) + 1]);
    }

    void visit(int k, const FastModel::Domains& d) {
        const bool counted = countPath_ || k > firstActive_;
        if (step(counted)) return;
        const int n = static_cast<int>(letters_.size());
        if (k == n) {
            evaluate(d);
            return;
        }
        if (!letters_[static_cast<size_t>(k)].active()) {
            visit(k + 1, d);
            return;
        }
        const int g = model_.variableOfSlot(k);
        const ValueSet& values = d.values[static_cast<size_t>(g)];
        SlotRange r = range_[static_cast<size_t>(k)];
        if (k == firstActive_) {
            r.lo = std::max(r.lo, sliceLo_);
            r.hi = std::min(r.hi, sliceHi_);
        }
        if (values.size() == 1) {
            // Fixed already (an earlier slot counts the same thing, or propagation settled it).
            const int v = values.lowest();
            if (v < r.lo || v > r.hi) {
                skip(r.width(), k);
                return;
            }
            skip(v - r.lo, k);
            if (stopped_) return;
            visit(k + 1, d);
            if (stopped_) return;
            skip(r.hi - v, k);
            return;
        }
        FastModel::Domains& child = stack_[static_cast<size_t>(k) + 1];
        int next = r.lo;  // the first value not yet visited or accounted for
        for (int v = values.next(r.lo); v >= 0 && v <= r.hi; v = values.next(v + 1)) {
            child = d;
            if (!model_.assign(child, g, v)) continue;
            skip(v - next, k);
            if (stopped_) return;
            visit(k + 1, child);
            if (stopped_) return;
            next = v + 1;
        }
        skip(r.hi + 1 - next, k);
    }

    void evaluate(const FastModel::Domains& d) {
        for (size_t k = 0; k < letters_.size(); ++k) {
            TLetterrec& r = letters_[k];
            if (!r.active()) continue;
            const int v = d.values[static_cast<size_t>(model_.variableOfSlot(static_cast<int>(k)))].lowest();
            r.Value = v;
            r.Word = NumberWords[static_cast<size_t>(v)];
        }
        if (!EvaluateCombination(letters_, state_.LetterLimit)) return;
        ++state_.SolutionCount;
        host_.acceptSolution(letters_);
        host_.showProgress(ProgressText(state_.StepCount, format_));
    }

    SearchState& state_;
    SearchHost& host_;
    const NumberFormat& format_;
    TLetterArray& letters_;
    FastModel model_;
    std::vector<StepTally> below_;  // below_[k]: calls of SearchFrom(k) with its subtree
    std::vector<SlotRange> range_;
    std::vector<FastModel::Domains> stack_;
    int firstActive_ = 0;
    int sliceLo_ = 0;
    int sliceHi_ = MaxNumber;
    bool countPath_ = true;
    bool stopped_ = false;
    unsigned nodes_ = 0;
    Clock::time_point lastEvents_;
};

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

}  // namespace

void FastSearch(SearchState& state, SearchHost& host, const NumberFormat& format) {
    FastRun run(state, host, format);
    run.run(0, MaxNumber, true);
    if (!run.stopped()) LeaveLastCombination(state);
}

void FastSearchSlice(SearchState& state, SearchHost& host, const NumberFormat& format, int lo, int hi) {
    const TLetterArray& letters = state.Letters;
    int first = static_cast<int>(letters.size());
    for (int k = 0; k < first; ++k) {
        if (letters[static_cast<size_t>(k)].active()) first = k;
    }
    const SlotRange range = first < static_cast<int>(letters.size()) ? RangeOf(letters, first) : SlotRange{0, MaxNumber};
    FastRun run(state, host, format);
    run.run(lo, hi, lo <= range.lo);
    if (!run.stopped() && hi >= range.hi) LeaveLastCombination(state);
}

}  // namespace quorvel
