// Learned sums that the searches of one run hand one another.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace quorvel {

// A few of the sums a search learns keep pruning wherever it goes: on the 32-blank template with
// letters asked for twice, three sums of three equations each stayed in place for a thousand
// learnings of one core's search. A run on many threads has every search find such sums for itself,
// and the searches, each a fifteenth as long, keep fewer of them; so a search offers the sums that
// stayed in place for a while, and the others take them up. Every sum of the equations holds for
// every combination, so this moves only how much the searches prune. Thread-safe; one per model.
class SharedSums {
public:
    // Adds the weights of a sum, offered by the search `by`, unless they are here already.
    void offer(const std::vector<int>& weights, const void* by) {
        std::lock_guard hold(mutex_);
        if (std::any_of(sums_.begin(), sums_.end(), [&](const Offered& o) { return o.weights == weights; })) return;
        sums_.push_back(Offered{weights, by});
        count_.store(sums_.size(), std::memory_order_release);
    }
    // The sums that searches other than `by` offered since it last asked: `seen` counts those it
    // has looked at.
    std::vector<std::vector<int>> since(std::size_t& seen, const void* by) const {
        if (seen == count_.load(std::memory_order_acquire)) return {};  // most often: nothing new
        std::lock_guard hold(mutex_);
        std::vector<std::vector<int>> news;
        for (; seen < sums_.size(); ++seen)
            if (sums_[seen].by != by) news.push_back(sums_[seen].weights);
        return news;
    }

private:
    struct Offered {
        std::vector<int> weights;
        const void* by;
    };
    mutable std::mutex mutex_;
    std::vector<Offered> sums_;
    std::atomic<std::size_t> count_{0};
};

}  // namespace quorvel
