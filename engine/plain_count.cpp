/*
 * Tabulates the calls made from each slot on, so that a child call's count comes by
 * multiplication, without walking the tree.
 */
#include "plain_count.h"

namespace quorvel {

PlainCount::PlainCount(const TLetterArray& letters) {
    const int n = static_cast<int>(letters.size());
    for (int k = 0; k < n; ++k) {
        range_.push_back(RangeOf(letters, k));
        active_.push_back(letters[static_cast<size_t>(k)].active());
    }
    below_.resize(static_cast<size_t>(n) + 1);
    for (int k = 0; k <= n; ++k) below_[static_cast<size_t>(k)] = CallsFrom(letters, k);
}

StepTally PlainCount::child(const StepTally& at, int k, int v) const {
    StepTally count = at;
    // With lo 2, value 5 comes after the whole subtrees of 2, 3 and 4, so 3 * below(k + 1) calls
    // precede it.
    if (active_[static_cast<size_t>(k)] && v > range(k).lo)
        count.add(StepTally(static_cast<std::uint64_t>(v - range(k).lo)) * below(k + 1));
    count.increment();
    return count;
}

}  // namespace quorvel
