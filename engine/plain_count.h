// Where the plain enumeration stands: its step count at any call, in closed form.
#pragma once

#include <vector>

#include "combination_search.h"
#include "step_tally.h"

namespace quorvel {

// The plain enumeration calls SearchFrom(k) once for each way of filling slots 0 to k-1, slot 0
// slowest and values ascending, and counts every call. A fast search that visits the same tree in
// another order, or skips parts of it, uses this to say which count the plain search has at any
// call, and so keeps its counts, progress and results in step with it.
//
// A call is named by the count at its entry, `at`, and its slot index k (k == slots() is the
// evaluation of a full combination).
class PlainCount {
public:
    explicit PlainCount(const TLetterArray& letters);

    int slots() const { return static_cast<int>(range_.size()); }
    SlotRange range(int k) const { return range_[static_cast<size_t>(k)]; }
    // The calls SearchFrom(k) makes with its subtree (CallsFrom).
    const StepTally& below(int k) const { return below_[static_cast<size_t>(k)]; }
    // The calls of an unstopped run.
    const StepTally& total() const { return below_[0]; }

    // The count at SearchFrom(k + 1) under value v of active slot k, or under switched-off slot k
    // (v is then ignored).
    StepTally child(const StepTally& at, int k, int v) const;
    // The count when the subtree of SearchFrom(k) is done.
    StepTally subtreeEnd(const StepTally& at, int k) const { return at - StepTally(1) + below(k); }
    // The count at the evaluation of the combination that gives active slot j the value
    // valueOf(j) for every j >= k, reached from SearchFrom(k).
    template <class ValueOf>
    StepTally leaf(const StepTally& at, int k, ValueOf&& valueOf) const {
        StepTally count = at;
        for (int j = k; j < slots(); ++j) {
            if (!active_[static_cast<size_t>(j)]) continue;
            const int earlier = valueOf(j) - range(j).lo;
            if (earlier > 0) count.add(StepTally(static_cast<std::uint64_t>(earlier)) * below(j + 1));
        }
        count.add(StepTally(static_cast<std::uint64_t>(slots() - k)));
        return count;
    }

private:
    std::vector<SlotRange> range_;
    std::vector<bool> active_;
    std::vector<StepTally> below_;  // one more than the slots: below_[slots()] is the evaluation
};

}  // namespace quorvel
