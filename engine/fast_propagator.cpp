#include "fast_propagator.h"

#include <algorithm>

#include "combination_search.h"
#include "number_words.h"

namespace quorvel {

ValueSet ValueSet::Range(int lo, int hi) {
    ValueSet s;
    lo = std::max(lo, 0);
    hi = std::min(hi, MaxNumber);
    for (int v = lo; v <= hi; ++v) s.bits[static_cast<unsigned>(v) >> 6] |= std::uint64_t{1} << (v & 63);
    return s;
}

int ValueSet::next(int v) const {
    if (v < 0) v = 0;
    for (int w = v >> 6; w < 2; ++w) {
        std::uint64_t b = bits[static_cast<size_t>(w)];
        if (w == (v >> 6)) b &= ~std::uint64_t{0} << (v & 63);
        if (b) return w * 64 + std::countr_zero(b);
    }
    return -1;
}

namespace {

struct Variable {
    char marker = InactiveMarker;
    int base = 0;
    int slots = 0;  // how many active slots count this thing
    ValueSet domain = ValueSet::Range(0, MaxNumber);
    std::array<int, MaxNumber + 1> inWord{};  // occurrences of the thing in NumberWords[v]
    int lane = -1;                             // its equation's lane; -1 when the value is fixed
};

}  // namespace

FastModel::FastModel(const TLetterArray& letters, std::int32_t letterLimit) {
    std::vector<Variable> vars;
    slotVariable_.assign(letters.size(), -1);
    for (size_t k = 0; k < letters.size(); ++k) {
        const TLetterrec& r = letters[k];
        if (!r.active()) continue;
        int g = 0;
        // Slots counting the same thing from the same base count share one right-hand side, so
        // they must take equal values: one variable serves them all.
        while (g < static_cast<int>(vars.size()) &&
               (vars[static_cast<size_t>(g)].marker != r.Letter || vars[static_cast<size_t>(g)].base != r.BaseCount))
            ++g;
        if (g == static_cast<int>(vars.size())) {
            Variable v;
            v.marker = r.Letter;
            v.base = r.BaseCount;
            for (int n = 0; n <= MaxNumber; ++n) {
                for (char c : NumberWords[static_cast<size_t>(n)]) v.inWord[static_cast<size_t>(n)] += SlotCounts(r.Letter, c);
            }
            vars.push_back(v);
        }
        Variable& var = vars[static_cast<size_t>(g)];
        ++var.slots;
        const SlotRange range = RangeOf(letters, static_cast<int>(k));
        var.domain.intersect(ValueSet::Range(range.lo, range.hi));
        slotVariable_[k] = g;
    }
    variableCount_ = static_cast<int>(vars.size());

    // The evaluation rejects a combination whose last slot's in-word count passes the limit; in a
    // true combination that count is the value less the base count.
    const size_t last = letters.size() - 1;
    if (letters[last].active()) {
        Variable& var = vars[static_cast<size_t>(slotVariable_[last])];
        var.domain.intersect(ValueSet::Range(0, var.base + letterLimit));
    } else if (letterLimit < 0) {
        for (Variable& var : vars) var.domain = ValueSet{};
    }

    // A thing that no possible word contains keeps its base count.
    for (Variable& var : vars) {
        bool occurs = false;
        for (const Variable& other : vars) {
            other.domain.forEach([&](int n) { occurs |= var.inWord[static_cast<size_t>(n)] > 0; });
        }
        if (occurs) {
            var.lane = laneCount_++;
        } else {
            var.domain.intersect(ValueSet::Single(var.base));
        }
    }

    // Sum lanes: the sum of every equation, which ties the total length of the words to the sum of
    // the values.
    std::vector<std::vector<int>> sums;
    if (laneCount_ > 1) {
        std::vector<int> all;
        for (int g = 0; g < variableCount_; ++g) {
            if (vars[static_cast<size_t>(g)].lane >= 0) all.push_back(g);
        }
        sums.push_back(all);
    }

    term_.assign(static_cast<size_t>(variableCount_), {});
    for (int g = 0; g < variableCount_; ++g) {
        const Variable& own = vars[static_cast<size_t>(g)];
        start_[static_cast<size_t>(g)] = own.domain;
        if (own.lane >= 0) target_.lane[static_cast<size_t>(own.lane)] = static_cast<std::int16_t>(-own.base);
    }
    for (int h = 0; h < variableCount_; ++h) {
        const Variable& var = vars[static_cast<size_t>(h)];
        for (int n = 0; n <= MaxNumber; ++n) {
            LaneVector& t = term_[static_cast<size_t>(h)][static_cast<size_t>(n)];
            for (int g = 0; g < variableCount_; ++g) {
                const Variable& eq = vars[static_cast<size_t>(g)];
                if (eq.lane < 0) continue;
                int term = var.slots * eq.inWord[static_cast<size_t>(n)] - (g == h ? n : 0);
                t.lane[static_cast<size_t>(eq.lane)] = static_cast<std::int16_t>(term);
            }
        }
    }
    for (const std::vector<int>& members : sums) {
        if (laneCount_ >= MaxLanes) break;
        const int lane = laneCount_++;
        int target = 0;
        for (int g : members) target -= vars[static_cast<size_t>(g)].base;
        target_.lane[static_cast<size_t>(lane)] = static_cast<std::int16_t>(target);
        for (int h = 0; h < variableCount_; ++h) {
            for (int n = 0; n <= MaxNumber; ++n) {
                int term = 0;
                for (int g : members) {
                    term += term_[static_cast<size_t>(h)][static_cast<size_t>(n)].lane[static_cast<size_t>(vars[static_cast<size_t>(g)].lane)];
                }
                term_[static_cast<size_t>(h)][static_cast<size_t>(n)].lane[static_cast<size_t>(lane)] = static_cast<std::int16_t>(term);
            }
        }
    }
}

void FastModel::summarise(Domains& d, int g) const {
    const auto gi = static_cast<size_t>(g);
    LaneVector lo, hi;
    lo.lane.fill(INT16_MAX);
    hi.lane.fill(INT16_MIN);
    const auto& terms = term_[gi];
    d.values[gi].forEach([&](int n) {
        const LaneVector& t = terms[static_cast<size_t>(n)];
        for (int e = 0; e < MaxLanes; ++e) {
            lo.lane[e] = std::min(lo.lane[e], t.lane[e]);
            hi.lane[e] = std::max(hi.lane[e], t.lane[e]);
        }
    });
    for (int e = 0; e < MaxLanes; ++e) {
        d.lowSum.lane[e] = static_cast<std::int16_t>(d.lowSum.lane[e] - d.low[gi].lane[e] + lo.lane[e]);
        d.highSum.lane[e] = static_cast<std::int16_t>(d.highSum.lane[e] - d.high[gi].lane[e] + hi.lane[e]);
    }
    d.low[gi] = lo;
    d.high[gi] = hi;
}

bool FastModel::initialise(Domains& d) const {
    d = Domains{};
    for (int g = 0; g < variableCount_; ++g) {
        d.values[static_cast<size_t>(g)] = start_[static_cast<size_t>(g)];
        if (d.values[static_cast<size_t>(g)].empty()) return false;
    }
    const std::uint32_t all = variableCount_ >= 32 ? ~0u : (1u << variableCount_) - 1u;
    return propagate(d, all);
}

bool FastModel::assign(Domains& d, int g, int v) const {
    ValueSet& values = d.values[static_cast<size_t>(g)];
    if (!values.contains(v)) return false;
    values = ValueSet::Single(v);
    return propagate(d, 1u << g);
}

bool FastModel::propagate(Domains& d, std::uint32_t changed) const {
    for (;;) {
        for (std::uint32_t c = changed; c; c &= c - 1) summarise(d, std::countr_zero(c));
        // Each lane says: sum of terms == target. With every term between its low and high, the
        // room left on either side bounds how far any one term may stray from its own extreme.
        LaneVector slack;
        int infeasible = 0;
        for (int e = 0; e < MaxLanes; ++e) {
            const int below = target_.lane[e] - d.lowSum.lane[e];
            const int above = d.highSum.lane[e] - target_.lane[e];
            infeasible |= (below < 0) | (above < 0);
            slack.lane[e] = static_cast<std::int16_t>(std::min(below, above));
        }
        if (infeasible) return false;
        changed = 0;
        for (int g = 0; g < variableCount_; ++g) {
            const auto gi = static_cast<size_t>(g);
            const LaneVector& lo = d.low[gi];
            const LaneVector& hi = d.high[gi];
            int tight = 0;
            for (int e = 0; e < MaxLanes; ++e) tight |= (hi.lane[e] - lo.lane[e]) > slack.lane[e];
            if (!tight) continue;
            ++filterCalls;
            LaneVector floor, ceiling;
            for (int e = 0; e < MaxLanes; ++e) {
                floor.lane[e] = static_cast<std::int16_t>(target_.lane[e] - d.highSum.lane[e] + hi.lane[e]);
                ceiling.lane[e] = static_cast<std::int16_t>(target_.lane[e] - d.lowSum.lane[e] + lo.lane[e]);
            }
            ValueSet kept;
            const auto& terms = term_[gi];
            d.values[gi].forEach([&](int n) {
                const LaneVector& t = terms[static_cast<size_t>(n)];
                int bad = 0;
                for (int e = 0; e < MaxLanes; ++e) bad |= (t.lane[e] < floor.lane[e]) | (t.lane[e] > ceiling.lane[e]);
                if (!bad) kept.bits[static_cast<unsigned>(n) >> 6] |= std::uint64_t{1} << (n & 63);
            });
            if (kept.empty()) return false;
            if (!(kept == d.values[gi])) {
                d.values[gi] = kept;
                changed |= 1u << g;
            }
        }
        if (!changed) return true;
    }
}

}  // namespace quorvel
