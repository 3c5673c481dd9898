#include "fast_search.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "combination_search.h"
#include "fast_propagator.h"
#include "number_words.h"

namespace quorvel {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto EventInterval = std::chrono::milliseconds(30);
constexpr unsigned ClockCheckMask = 31;  // read the clock once per 32 propagations
constexpr size_t PartsPerSlot = 4;       // parts of the open slot's values, searched one at a time,
constexpr size_t FewestPerPart = 4;      // but each with this many values at least

// Whether the count moved past a multiple of 65,536 (or onto one) between two readings.
bool PassedProgressPoint(const StepTally& before, const StepTally& after) {
    if (before.exact() && after.exact()) return (before.exactValue() >> 16) != (after.exactValue() >> 16);
    return std::floor(before.value() / 65536.0L) != std::floor(after.value() / 65536.0L);
}

// Walks the slots in the plain enumeration's order while propagation leaves their values fixed.
// At the first slot with a choice, its values are taken in a few consecutive parts; each part is
// searched in whatever order prunes best, and its true combinations are then sorted into the plain
// order and handed on with the step count the plain search has at each of them. Everything the
// propagation rules out is accounted for with the closed-form size of its subtree.
class FastRun {
public:
    FastRun(SearchState& state, SearchHost& host, const NumberFormat& format)
        : state_(state), host_(host), format_(format), letters_(state.Letters),
          model_(state.Letters, state.LetterLimit) {
        const int n = static_cast<int>(letters_.size());
        below_.resize(static_cast<size_t>(n) + 1);
        for (int k = 0; k <= n; ++k) below_[static_cast<size_t>(k)] = CallsFrom(letters_, k);
        for (int k = 0; k < n; ++k) range_.push_back(RangeOf(letters_, k));
        stack_.resize(static_cast<size_t>(model_.variableCount()) + 2);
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
        FastModel::Domains root;
        if (!model_.initialise(root)) {
            // No combination can be true: only the count remains, unless a stop came first.
            if (countPath_ && checkStop()) {
                state_.StepCount.increment();
                return;
            }
            account(sliceCalls());
            return;
        }
        visit(0, root);
    }

    bool stopped() const { return stopped_; }

private:
    using Solution = std::array<std::uint8_t, FastModel::MaxVariables>;  // a value per variable

    // The calls that the slice stands for.
    StepTally sliceCalls() const {
        const int n = static_cast<int>(letters_.size());
        if (firstActive_ == n) return countPath_ ? below_[0] : StepTally{};
        const SlotRange r = rangeAt(firstActive_);
        StepTally calls = StepTally(static_cast<std::uint64_t>(r.width())) * below_[static_cast<size_t>(firstActive_) + 1];
        if (countPath_) calls.add(StepTally(static_cast<std::uint64_t>(firstActive_) + 1));
        return calls;
    }

    // The range of slot k, cut to the slice for the first active slot.
    SlotRange rangeAt(int k) const {
        SlotRange r = range_[static_cast<size_t>(k)];
        if (k == firstActive_) {
            r.lo = std::max(r.lo, sliceLo_);
            r.hi = std::min(r.hi, sliceHi_);
        }
        return r;
    }

    void showProgressAndEvents() {
        host_.showProgress(ProgressText(state_.StepCount, format_));
        host_.processPendingEvents();
        lastEvents_ = Clock::now();
    }

    bool checkStop() {
        if (state_.StopFlag.load(std::memory_order_relaxed) > 0) stopped_ = true;
        return stopped_;
    }

    // Work between count changes: keeps the window answering and the stop flag heard.
    bool tick() {
        if ((++ticks_ & ClockCheckMask) == 0 && Clock::now() - lastEvents_ >= EventInterval) showProgressAndEvents();
        return checkStop();
    }

    // One call of the plain search; true when the run must end.
    bool step(bool counted) {
        if (counted && state_.StepCount.increment()) showProgressAndEvents();
        return tick();
    }

    // Calls that are accounted for as a whole.
    void account(const StepTally& calls) {
        if (state_.StepCount.add(calls)) showProgressAndEvents();
        checkStop();
    }

    void skip(int values, int k) {
        if (values > 0) account(StepTally(static_cast<std::uint64_t>(values)) * below_[static_cast<size_t>(k) + 1]);
    }

    // Sets the count to where the plain search has it at a later point.
    void moveTo(const StepTally& count) {
        const StepTally before = state_.StepCount;
        state_.StepCount = count;
        if (PassedProgressPoint(before, count)) showProgressAndEvents();
        checkStop();
    }

    void visit(int k, const FastModel::Domains& d) {
        const bool counted = countPath_ || k > firstActive_;
        if (step(counted)) return;
        const int n = static_cast<int>(letters_.size());
        if (k == n) {
            Solution values{};
            for (int g = 0; g < model_.variableCount(); ++g)
                values[static_cast<size_t>(g)] = static_cast<std::uint8_t>(d.values[static_cast<size_t>(g)].lowest());
            evaluate(values);
            return;
        }
        if (!letters_[static_cast<size_t>(k)].active()) {
            visit(k + 1, d);
            return;
        }
        const int g = model_.variableOfSlot(k);
        const ValueSet& values = d.values[static_cast<size_t>(g)];
        const SlotRange r = rangeAt(k);
        if (values.size() > 1) {
            searchInParts(k, d);
            return;
        }
        // Fixed already: an earlier slot counts the same thing, or propagation settled it.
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
    }

    void searchInParts(int k, const FastModel::Domains& d) {
        const int g = model_.variableOfSlot(k);
        const SlotRange r = rangeAt(k);
        std::vector<int> members;
        d.values[static_cast<size_t>(g)].forEach([&](int v) {
            if (v >= r.lo && v <= r.hi) members.push_back(v);
        });
        const StepTally base = state_.StepCount;  // this call counted, no value begun
        const size_t part = std::max(FewestPerPart, (members.size() + PartsPerSlot - 1) / PartsPerSlot);
        for (size_t first = 0; first < members.size(); first += part) {
            const size_t last = std::min(members.size(), first + part) - 1;
            FastModel::Domains& piece = stack_[0];
            piece = d;
            ValueSet chosen;
            for (size_t i = first; i <= last; ++i) chosen.insert(members[i]);
            piece.values[static_cast<size_t>(g)] = chosen;
            found_.clear();
            if (model_.restrict(piece, g)) {
                solve(piece, 1);
                if (stopped_) return;
            }
            std::sort(found_.begin(), found_.end(), [&](const Solution& a, const Solution& b) {
                return slotOrderLess(a, b, k);
            });
            for (const Solution& s : found_) {
                moveTo(leafCount(base, k, s));
                if (stopped_) return;
                evaluate(s);
                if (stopped_) return;
            }
            moveTo(base + StepTally(static_cast<std::uint64_t>(members[last] + 1 - r.lo)) *
                              below_[static_cast<size_t>(k) + 1]);
            if (stopped_) return;
        }
        moveTo(base + StepTally(static_cast<std::uint64_t>(r.width())) * below_[static_cast<size_t>(k) + 1]);
    }

    // Depth first over the variables, the one with the fewest values first; collects every
    // combination that propagation leaves consistent with all variables fixed.
    void solve(const FastModel::Domains& d, size_t depth) {
        int best = -1;
        int fewest = MaxNumber + 2;
        for (int g = 0; g < model_.variableCount(); ++g) {
            const int size = d.values[static_cast<size_t>(g)].size();
            if (size > 1 && size < fewest) {
                fewest = size;
                best = g;
            }
        }
        if (best < 0) {
            Solution s{};
            for (int g = 0; g < model_.variableCount(); ++g)
                s[static_cast<size_t>(g)] = static_cast<std::uint8_t>(d.values[static_cast<size_t>(g)].lowest());
            found_.push_back(s);
            return;
        }
        FastModel::Domains& child = stack_[depth];
        const ValueSet values = d.values[static_cast<size_t>(best)];
        for (int w = 0; w < 2; ++w) {
            for (std::uint64_t b = values.bits[static_cast<size_t>(w)]; b; b &= b - 1) {
                if (tick()) return;
                child = d;
                if (model_.assign(child, best, w * 64 + std::countr_zero(b))) {
                    solve(child, depth + 1);
                    if (stopped_) return;
                }
            }
        }
    }

    int slotValue(const Solution& s, int k) const {
        return s[static_cast<size_t>(model_.variableOfSlot(k))];
    }

    bool slotOrderLess(const Solution& a, const Solution& b, int from) const {
        for (int k = from; k < static_cast<int>(letters_.size()); ++k) {
            if (!letters_[static_cast<size_t>(k)].active()) continue;
            const int x = slotValue(a, k), y = slotValue(b, k);
            if (x != y) return x < y;
        }
        return false;
    }

    // The count of the plain search at the evaluation of combination s, given its count `base`
    // just after the call for slot k (whose value s also fixes): the calls of the earlier values'
    // subtrees on every slot from k on, and one call per slot after k and for the evaluation.
    StepTally leafCount(const StepTally& base, int k, const Solution& s) const {
        StepTally count = base;
        const int n = static_cast<int>(letters_.size());
        for (int j = k; j < n; ++j) {
            if (!letters_[static_cast<size_t>(j)].active()) continue;
            const int earlier = slotValue(s, j) - rangeAt(j).lo;
            if (earlier > 0) count.add(StepTally(static_cast<std::uint64_t>(earlier)) * below_[static_cast<size_t>(j) + 1]);
        }
        count.add(StepTally(static_cast<std::uint64_t>(n - k)));
        return count;
    }

    void evaluate(const Solution& s) {
        for (size_t k = 0; k < letters_.size(); ++k) {
            TLetterrec& r = letters_[k];
            if (!r.active()) continue;
            const int v = slotValue(s, static_cast<int>(k));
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
    std::vector<FastModel::Domains> stack_;  // one node per depth of solve()
    std::vector<Solution> found_;
    int firstActive_ = 0;
    int sliceLo_ = 0;
    int sliceHi_ = MaxNumber;
    bool countPath_ = true;
    bool stopped_ = false;
    unsigned ticks_ = 0;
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

int FirstActiveSlot(const TLetterArray& letters) {
    for (size_t k = 0; k < letters.size(); ++k) {
        if (letters[k].active()) return static_cast<int>(k);
    }
    return static_cast<int>(letters.size());
}

}  // namespace

void FastSearch(SearchState& state, SearchHost& host, const NumberFormat& format) {
    if (!FastModel::Fits(state.Letters)) {
        CombinationSearch(state, host, format).SearchFrom(0);
        return;
    }
    FastRun run(state, host, format);
    run.run(0, MaxNumber, true);
    if (!run.stopped()) {
        // Past 2^64 the count is a float, and the sums of the skipped parts round differently from
        // the closed form; the run ends on the closed form, as the plain search would.
        if (!state.StepCount.exact()) state.StepCount = CallsFrom(state.Letters, 0);
        LeaveLastCombination(state);
    }
}

void FastSearchSlice(SearchState& state, SearchHost& host, const NumberFormat& format, int lo, int hi) {
    if (!FastModel::Fits(state.Letters)) return;  // only slot arrays made by hand come here
    const int first = FirstActiveSlot(state.Letters);
    const SlotRange range =
        first < static_cast<int>(state.Letters.size()) ? RangeOf(state.Letters, first) : SlotRange{0, MaxNumber};
    FastRun run(state, host, format);
    run.run(lo, hi, lo <= range.lo);
    if (!run.stopped() && hi >= range.hi) LeaveLastCombination(state);
}

}  // namespace quorvel
