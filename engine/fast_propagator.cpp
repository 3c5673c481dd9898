#include "fast_propagator.h"

#include <algorithm>
#include <cstring>


#include "combination_search.h"
#include "number_words.h"

namespace quorvel {

ValueSet ValueSet::Range(int lo, int hi) {
    ValueSet s;
    lo = std::max(lo, 0);
    hi = std::min(hi, MaxNumber);
    for (int v = lo; v <= hi; ++v) s.insert(v);
    return s;
}

struct FastModel::Variable {
    char marker = InactiveMarker;
    int base = 0;
    int slots = 0;  // how many active slots it stands for
    ValueSet domain = ValueSet::Range(0, MaxNumber);
    std::array<int, MaxNumber + 1> inWord{};  // occurrences of its thing in NumberWords[v]
    bool counted = false;                      // whether it has an equation (else its value is fixed)
};

namespace {

constexpr int VectorBlock = 32;  // lanes are stored in whole blocks of this many

// A fixed pseudo-random sequence, so a template always gets the same lanes.
struct SplitMix {
    std::uint64_t state = 0;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
};

// Terms are stored biased by +128 in unsigned bytes, whose minimum and maximum every vector unit has.
constexpr int Bias = 128;

}  // namespace

bool FastModel::Fits(const TLetterArray& letters) {
    std::vector<std::pair<char, std::int32_t>> things;
    for (const TLetterrec& r : letters) {
        if (!r.active()) continue;
        const std::pair<char, std::int32_t> thing{r.Letter, r.BaseCount};
        if (std::find(things.begin(), things.end(), thing) == things.end()) things.push_back(thing);
    }
    return things.size() <= static_cast<size_t>(MaxVariables);
}

FastModel::FastModel(const TLetterArray& letters, std::int32_t letterLimit, const Tuning& tuning) {
    std::vector<Variable> vars;
    slotVariable_.assign(letters.size(), -1);
    for (size_t k = 0; k < letters.size(); ++k) {
        const TLetterrec& r = letters[k];
        if (!r.active()) continue;
        // Slots counting the same thing from the same base count have one right-hand side, so
        // they take equal values: one variable serves them all.
        size_t g = 0;
        while (g < vars.size() && (vars[g].marker != r.Letter || vars[g].base != r.BaseCount)) ++g;
        if (g == vars.size()) {
            Variable v;
            v.marker = r.Letter;
            v.base = r.BaseCount;
            for (int n = 0; n <= MaxNumber; ++n) {
                for (char c : NumberWords[static_cast<size_t>(n)]) v.inWord[static_cast<size_t>(n)] += SlotCounts(r.Letter, c);
            }
            vars.push_back(v);
        }
        ++vars[g].slots;
        const SlotRange range = RangeOf(letters, static_cast<int>(k));
        vars[g].domain.intersect(ValueSet::Range(range.lo, range.hi));
        slotVariable_[k] = static_cast<int>(g);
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

    // No true combination has a word that adds more of a thing than that thing's slot can still
    // take (every other word adds zero or more). Dropping such values also keeps each term of an
    // equation within a byte.
    for (size_t h = 0; h < vars.size(); ++h) {
        ValueSet kept;
        vars[h].domain.forEach([&](int n) {
            bool fits = true;
            for (size_t g = 0; g < vars.size(); ++g) {
                const int added = vars[h].slots * vars[g].inWord[static_cast<size_t>(n)];
                const int room = (g == h ? n : MaxNumber) - vars[g].base;
                fits &= added <= room;
            }
            if (fits) kept.insert(n);
        });
        vars[h].domain = kept;
    }

    // A thing that no possible word contains keeps its base count.
    std::vector<std::vector<int>> weights;
    std::vector<int> countedVars;
    for (size_t g = 0; g < vars.size(); ++g) {
        bool occurs = false;
        for (const Variable& other : vars) {
            other.domain.forEach([&](int n) { occurs |= vars[g].inWord[static_cast<size_t>(n)] > 0; });
        }
        vars[g].counted = occurs;
        if (!occurs) {
            vars[g].domain.intersect(ValueSet::Single(vars[g].base));
            continue;
        }
        countedVars.push_back(static_cast<int>(g));
        std::vector<int> w(vars.size(), 0);
        w[g] = 1;
        weights.push_back(w);
    }
    for (const Variable& var : vars) start_.push_back(var.domain);

    // The sum of all equations ties the total length of the words to the sum of the values.
    if (countedVars.size() >= 2) {
        std::vector<int> w(vars.size(), 0);
        for (int g : countedVars) w[static_cast<size_t>(g)] = 1;
        weights.push_back(w);
    }
    buildLanes(vars, weights);

    if (static_cast<int>(countedVars.size()) < tuning.subsetsFrom) return;
    // Larger models get sums over random subsets too. The variables with the widest domains after
    // the first propagation are left out of them: their wide terms would leave any such sum slack.
    Domains root;
    if (!initialise(root)) return;
    std::vector<int> eligible = countedVars;
    std::stable_sort(eligible.begin(), eligible.end(), [&](int a, int b) {
        return root.values[static_cast<size_t>(a)].size() > root.values[static_cast<size_t>(b)].size();
    });
    eligible.erase(eligible.begin(), eligible.begin() + static_cast<long>(eligible.size() * static_cast<size_t>(tuning.widestLeftOutPercent) / 100));
    start_ = root.values;  // what the root propagation proved holds for every node
    SplitMix random;
    random.state = tuning.seed;
    // Measured: past about a dozen equations more lanes keep paying for their cost.
    const int automatic = countedVars.size() < 12 ? 64 : 192;
    const int budget = std::min(tuning.laneBudget > 0 ? tuning.laneBudget : automatic, MaxStride);
    for (int attempts = 0; static_cast<int>(weights.size()) < budget && attempts < 4 * budget; ++attempts) {
        std::vector<int> w(vars.size(), 0);
        int members = 0;
        for (int g : eligible) {
            if (random.next() % 100 < static_cast<std::uint64_t>(tuning.subsetPercent)) {
                w[static_cast<size_t>(g)] = 1;
                ++members;
            }
        }
        if (members >= 2 && std::find(weights.begin(), weights.end(), w) == weights.end()) weights.push_back(w);
    }
    buildLanes(vars, weights);
}

void FastModel::buildLanes(const std::vector<Variable>& vars, const std::vector<std::vector<int>>& weights) {
    const size_t n = vars.size();
    // Only variables with a choice get a row of terms; a fixed one's terms join the targets.
    rows_.clear();
    rowOf_.assign(n, -1);
    for (size_t g = 0; g < n; ++g) {
        if (start_[g].size() > 1) {
            rowOf_[g] = static_cast<int>(rows_.size());
            rows_.push_back(static_cast<int>(g));
        }
    }
    const size_t rows = rows_.size();
    // The terms of each candidate lane over the values still possible; a lane whose terms do not
    // fit in a byte is left out (only sums can, and only for many slots counting one thing).
    std::vector<std::vector<int>> laneTerms;  // [lane][row * 101 + value]
    std::vector<int> laneTargets;
    for (const std::vector<int>& w : weights) {
        std::vector<int> t(rows * 101, 0);
        bool fits = true;
        int target = 0;
        for (size_t g = 0; g < n; ++g) target -= w[g] * vars[g].base;
        for (size_t h = 0; h < n; ++h) {
            start_[h].forEach([&](int v) {
                int term = w[h] ? -v : 0;
                for (size_t g = 0; g < n; ++g) {
                    if (w[g]) term += vars[h].slots * vars[g].inWord[static_cast<size_t>(v)];
                }
                if (rowOf_[h] < 0) {
                    target -= term;
                    return;
                }
                t[static_cast<size_t>(rowOf_[h]) * 101 + static_cast<size_t>(v)] = term;
                fits &= term >= -128 && term <= 127;
            });
        }
        if (!fits) continue;
        laneTerms.push_back(std::move(t));
        laneTargets.push_back(target);
    }
    laneCount_ = static_cast<int>(laneTerms.size());
    stride_ = std::max(VectorBlock, (laneCount_ + VectorBlock - 1) / VectorBlock * VectorBlock);
    target_.assign(static_cast<size_t>(stride_), 0);
    terms_.assign(rows * 101 * static_cast<size_t>(stride_), 0);
    // Every row adds one biased term to every lane, unused lanes included.
    for (size_t e = 0; e < static_cast<size_t>(stride_); ++e) {
        const int target = e < laneTerms.size() ? laneTargets[e] : 0;
        target_[e] = static_cast<std::int16_t>(target + Bias * static_cast<int>(rows));
        for (size_t i = 0; i < rows * 101; ++i) {
            const int t = e < laneTerms.size() ? std::clamp(laneTerms[e][i], -Bias, 255 - Bias) : 0;
            terms_[i * static_cast<size_t>(stride_) + e] = static_cast<std::uint8_t>(t + Bias);
        }
    }
}

bool FastModel::initialise(Domains& d) const {
    const size_t rows = rows_.size();
    const size_t lanes = static_cast<size_t>(stride_);
    d.values = start_;
    d.low.assign(rows * lanes, 0);  // summarise() moves these and the sums to the real extremes
    d.high.assign(rows * lanes, 0);
    d.lowSum.assign(lanes, 0);
    d.highSum.assign(lanes, 0);
    for (const ValueSet& s : d.values) {
        if (s.empty()) return false;
    }
    return propagate(d, rows >= 32 ? ~0u : (1u << rows) - 1u);
}

bool FastModel::assign(Domains& d, int g, int v) const {
    ValueSet& values = d.values[static_cast<size_t>(g)];
    if (!values.contains(v)) return false;
    const int row = rowOf_[static_cast<size_t>(g)];
    if (row < 0) return true;  // fixed from the start
    values = ValueSet::Single(v);
    return propagate(d, 1u << row);
}

bool FastModel::restrict(Domains& d, int g) const {
    if (d.values[static_cast<size_t>(g)].empty()) return false;
    const int row = rowOf_[static_cast<size_t>(g)];
    return row < 0 || propagate(d, 1u << row);
}

namespace {

// The hot loops, written so that the compiler turns each into byte-vector operations.
#define QUORVEL_INLINE inline __attribute__((always_inline))

// Propagation is where the time goes; on x86-64 it is built twice, and the loader picks the AVX2
// build where the processor has it.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define QUORVEL_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QUORVEL_VECTOR_CLONES
#endif

QUORVEL_INLINE void MinMaxInto(std::uint8_t* __restrict mn, std::uint8_t* __restrict mx,
                               const std::uint8_t* __restrict t, size_t lanes) {
    for (size_t e = 0; e < lanes; ++e) {
        mn[e] = t[e] < mn[e] ? t[e] : mn[e];
        mx[e] = t[e] > mx[e] ? t[e] : mx[e];
    }
}

QUORVEL_INLINE bool Outside(const std::uint8_t* __restrict t, const std::uint8_t* __restrict floor,
                            const std::uint8_t* __restrict ceiling, size_t lanes) {
    std::uint8_t bad = 0;
    for (size_t e = 0; e < lanes; ++e) bad |= static_cast<std::uint8_t>((t[e] < floor[e]) | (t[e] > ceiling[e]));
    return bad != 0;
}


// Moves variable's stored extremes to new ones and the lane sums with them.
QUORVEL_INLINE void MoveExtremes(std::int16_t* __restrict lowSum, std::int16_t* __restrict highSum,
                                 std::uint8_t* __restrict lo, std::uint8_t* __restrict hi,
                                 const std::uint8_t* __restrict mn, const std::uint8_t* __restrict mx,
                                 size_t lanes) {
    for (size_t e = 0; e < lanes; ++e) {
        lowSum[e] = static_cast<std::int16_t>(lowSum[e] + (mn[e] - lo[e]));
        highSum[e] = static_cast<std::int16_t>(highSum[e] + (mx[e] - hi[e]));
        lo[e] = mn[e];
        hi[e] = mx[e];
    }
}

// The room on the nearer side of each lane's target, capped to a byte (no term is wider); false when
// a target is out of reach.
QUORVEL_INLINE bool Slack(std::uint8_t* __restrict slack, const std::int16_t* __restrict target,
                          const std::int16_t* __restrict lowSum, const std::int16_t* __restrict highSum,
                          size_t lanes) {
    std::int16_t worst = 0;
    for (size_t e = 0; e < lanes; ++e) {
        const std::int16_t below = static_cast<std::int16_t>(target[e] - lowSum[e]);
        const std::int16_t above = static_cast<std::int16_t>(highSum[e] - target[e]);
        std::int16_t room = below < above ? below : above;
        worst = room < worst ? room : worst;
        room = room < 0 ? 0 : room;
        slack[e] = static_cast<std::uint8_t>(room > 255 ? 255 : room);
    }
    return worst >= 0;
}

QUORVEL_INLINE bool WiderThan(const std::uint8_t* __restrict lo, const std::uint8_t* __restrict hi,
                              const std::uint8_t* __restrict slack, size_t lanes) {
    std::uint8_t wider = 0;
    for (size_t e = 0; e < lanes; ++e) wider |= static_cast<std::uint8_t>(static_cast<std::uint8_t>(hi[e] - lo[e]) > slack[e]);
    return wider != 0;
}

QUORVEL_INLINE void Bounds(std::uint8_t* __restrict floor, std::uint8_t* __restrict ceiling,
                           const std::int16_t* __restrict target, const std::int16_t* __restrict lowSum,
                           const std::int16_t* __restrict highSum, const std::uint8_t* __restrict lo,
                           const std::uint8_t* __restrict hi, size_t lanes) {
    for (size_t e = 0; e < lanes; ++e) {
        const int f = target[e] - highSum[e] + hi[e];
        const int c = target[e] - lowSum[e] + lo[e];
        floor[e] = static_cast<std::uint8_t>(f < 0 ? 0 : f);
        ceiling[e] = static_cast<std::uint8_t>(c > 255 ? 255 : c);
    }
}

}  // namespace

QUORVEL_INLINE void FastModel::summarise(Domains& d, int row) const {
    const size_t lanes = static_cast<size_t>(stride_);
    std::uint8_t* __restrict lo = &d.low[static_cast<size_t>(row) * lanes];
    std::uint8_t* __restrict hi = &d.high[static_cast<size_t>(row) * lanes];
    alignas(64) std::uint8_t mn[MaxStride], mx[MaxStride];
    std::memset(mn, 0xFF, lanes);
    std::memset(mx, 0, lanes);
    const ValueSet values = d.values[static_cast<size_t>(rows_[static_cast<size_t>(row)])];
    for (int w = 0; w < 2; ++w) {
        for (std::uint64_t b = values.bits[static_cast<size_t>(w)]; b; b &= b - 1) {
            MinMaxInto(mn, mx, term(row, w * 64 + std::countr_zero(b)), lanes);
        }
    }
    MoveExtremes(d.lowSum.data(), d.highSum.data(), lo, hi, mn, mx, lanes);
}

QUORVEL_INLINE bool FastModel::filter(Domains& d, int row) const {
    const size_t lanes = static_cast<size_t>(stride_);
    const std::uint8_t* __restrict lo = &d.low[static_cast<size_t>(row) * lanes];
    const std::uint8_t* __restrict hi = &d.high[static_cast<size_t>(row) * lanes];
    // The term of a kept value must leave the other terms, at their extremes, able to reach the
    // target: floor <= term <= ceiling. Feasibility keeps floor <= hi and ceiling >= lo, so both
    // fit in a byte once clamped from the other side.
    alignas(64) std::uint8_t floor[MaxStride], ceiling[MaxStride];
    Bounds(floor, ceiling, target_.data(), d.lowSum.data(), d.highSum.data(), lo, hi, lanes);
    ValueSet& values = d.values[static_cast<size_t>(rows_[static_cast<size_t>(row)])];
    ValueSet kept;
    for (int w = 0; w < 2; ++w) {
        for (std::uint64_t b = values.bits[static_cast<size_t>(w)]; b; b &= b - 1) {
            const int v = w * 64 + std::countr_zero(b);
            if (!Outside(term(row, v), floor, ceiling, lanes)) kept.insert(v);
        }
    }
    if (kept == values) return false;
    values = kept;
    return true;
}

QUORVEL_VECTOR_CLONES bool FastModel::propagate(Domains& d, std::uint32_t changed) const {
    const size_t lanes = static_cast<size_t>(stride_);
    alignas(64) std::uint8_t slack[MaxStride];
    for (;;) {
        for (std::uint32_t c = changed; c; c &= c - 1) summarise(d, std::countr_zero(c));
        // Each lane says: the sum of the terms is the target. With every term between its low
        // and its high, the room on either side bounds how far a term may move from its extreme.
        if (!Slack(slack, target_.data(), d.lowSum.data(), d.highSum.data(), lanes)) return false;
        changed = 0;
        const int rows = static_cast<int>(rows_.size());
        for (int row = 0; row < rows; ++row) {
            const size_t at = static_cast<size_t>(row) * lanes;
            if (!WiderThan(&d.low[at], &d.high[at], slack, lanes)) continue;
            if (filter(d, row)) {
                if (d.values[static_cast<size_t>(rows_[static_cast<size_t>(row)])].empty()) return false;
                changed |= 1u << row;
            }
        }
        if (!changed) return true;
    }
}

}  // namespace quorvel
