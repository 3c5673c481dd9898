// Building the fast search's model from the slots, one phase at a time.
#include "fast_model.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdlib>
#include <stdexcept>

#include "combination_search.h"
#include "number_words.h"

namespace quorvel {

// All but the rows' extremes; the store is sized, and what it held is left to be written or
// never read.
void FastModel::Domains::copyAllButRows(const Domains& other) {
    values = other.values;
    below = other.below;
    above = other.above;
    open = other.open;
    rows_ = other.rows_;
    lanes_ = other.lanes_;
    store_.resize(other.store_.size());
}

FastModel::Domains& FastModel::Domains::operator=(const Domains& other) {
    if (this == &other) return *this;
    copyAllButRows(other);
    for (size_t row = 0; row < rows_; ++row) {
        std::memmove(ownRow(row), other.rowAt_[row], 2 * lanes_);  // other may share this one's rows
        settleRow(row);
    }
    return *this;
}

bool operator==(const FastModel::Domains& a, const FastModel::Domains& b) {
    if (a.values != b.values || a.below != b.below || a.above != b.above || a.rows_ != b.rows_ || a.lanes_ != b.lanes_)
        return false;
    for (size_t row = 0; row < a.rows_; ++row)
        if (std::memcmp(a.rowAt_[row], b.rowAt_[row], 2 * a.lanes_) != 0) return false;
    return true;
}

void FastModel::Domains::branchFrom(const Domains& parent) {
    copyAllButRows(parent);  // what the store held is a former child's, which nothing points into
    rowAt_ = parent.rowAt_;
}

void FastModel::Domains::flatten() {
    for (size_t row = 0; row < rows_; ++row) {
        if (owns(row)) continue;
        std::memcpy(ownRow(row), rowAt_[row], 2 * lanes_);
        settleRow(row);
    }
}

void FastModel::Domains::layOut(size_t rows, size_t lanes, std::uint8_t bias) {
    rows_ = rows;
    lanes_ = lanes;
    store_.assign(rows * 2 * lanes, bias);
    for (size_t row = 0; row < rows; ++row) settleRow(row);
}

struct FastModel::Variable {
    char marker = InactiveMarker;
    int base = 0;
    int slots = 0;  // how many active slots it stands for
    ValueSet domain = ValueSet::Range(0, MaxNumber);
    std::array<int, ValueCount> inWord{};  // occurrences of its thing in NumberWords[v]
    bool counted = false;                  // whether it has an equation (else its value is fixed)
};

namespace {

using Variable = FastModel::Variable;
using Weights = std::vector<int>;  // a lane: how many times each variable's equation is in it

constexpr int VectorBlock = 32;  // lanes are stored in whole blocks of this many

// Slots counting the same thing from the same base count have one right-hand side, so they take
// equal values: one variable serves them all.
std::vector<Variable> MergeSlots(const TLetterArray& letters, std::vector<int>& slotVariable) {
    std::vector<Variable> vars;
    slotVariable.assign(letters.size(), -1);
    for (size_t k = 0; k < letters.size(); ++k) {
        const TLetterrec& r = letters[k];
        if (!r.active()) continue;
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
        slotVariable[k] = static_cast<int>(g);
    }
    return vars;
}

// The evaluation rejects a combination whose last slot's in-word count passes the limit; in a true
// combination that count is the value less the base count.
void ApplyLetterLimit(const TLetterArray& letters, std::int32_t letterLimit, const std::vector<int>& slotVariable,
                      std::vector<Variable>& vars) {
    const size_t last = letters.size() - 1;
    if (letters[last].active()) {
        Variable& var = vars[static_cast<size_t>(slotVariable[last])];
        var.domain.intersect(ValueSet::Range(0, var.base + letterLimit));
    } else if (letterLimit < 0) {
        for (Variable& var : vars) var.domain = ValueSet{};
    }
}

// No true combination has a word that adds more of a thing than that thing's slot can still take
// (every other word adds zero or more). Dropping such values also keeps each term of an equation
// within a byte.
void DropOverfullWords(std::vector<Variable>& vars) {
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
}

// A thing that no possible word contains keeps its base count; every other thing has an equation,
// its own lane. Returns the variables with one.
std::vector<int> FixUncountedThings(std::vector<Variable>& vars, std::vector<Weights>& lanes) {
    std::vector<int> counted;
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
        counted.push_back(static_cast<int>(g));
        Weights w(vars.size(), 0);
        w[g] = 1;
        lanes.push_back(w);
    }
    return counted;
}

// Lanes that hold for every template of enough counted things: the sum of all equations ties the
// total length of the words to the sum of the values, and a class's equation less the equations of
// its letters that have slots of their own counts only the class's other letters (for the vowels
// with all five vowel letters slotted: nothing but the base counts).
void AddIdentityLanes(const std::vector<Variable>& vars, const std::vector<int>& counted, std::vector<Weights>& lanes) {
    if (counted.size() >= 2) {
        Weights w(vars.size(), 0);
        for (int g : counted) w[static_cast<size_t>(g)] = 1;
        lanes.push_back(w);
    }
    for (int c : counted) {
        const char marker = vars[static_cast<size_t>(c)].marker;
        if (marker != VowelMarker && marker != ConsonantMarker) continue;
        Weights w(vars.size(), 0);
        w[static_cast<size_t>(c)] = 1;
        int members = 0;
        for (int g : counted) {
            const char m = vars[static_cast<size_t>(g)].marker;
            if (m == VowelMarker || m == ConsonantMarker || !SlotCounts(marker, m)) continue;
            w[static_cast<size_t>(g)] = -1;
            ++members;
        }
        if (members > 0) lanes.push_back(w);
    }
}

// Whether some number word holds both things.
bool ShareAWord(const Variable& a, const Variable& b) {
    for (int v = 0; v <= MaxNumber; ++v)
        if (a.inWord[static_cast<size_t>(v)] > 0 && b.inWord[static_cast<size_t>(v)] > 0) return true;
    return false;
}

// The difference of two equations, for every two counted things that share a word: a word that
// holds both letters adds to one side what it adds to the other, so most terms of such a lane are
// small and its bounds are tight where the sums of equations are slack (things that share no word
// gain nothing by it). From a dozen counted things on, their sums too.
// Measured: these lanes cut the work on templates of 16 and more counted things three to twenty
// times; sums of random subsets of the equations, tried beside them, no longer paid for their cost.
void AddPairLanes(const std::vector<Variable>& vars, const std::vector<int>& counted, int sumsFrom,
                  std::vector<Weights>& lanes) {
    const bool sums = static_cast<int>(counted.size()) >= sumsFrom;
    for (size_t a = 0; a < counted.size(); ++a) {
        for (size_t b = a + 1; b < counted.size(); ++b) {
            if (!ShareAWord(vars[static_cast<size_t>(counted[a])], vars[static_cast<size_t>(counted[b])])) continue;
            Weights w(vars.size(), 0);
            w[static_cast<size_t>(counted[a])] = 1;
            w[static_cast<size_t>(counted[b])] = -1;
            lanes.push_back(w);
            if (!sums) continue;
            w[static_cast<size_t>(counted[b])] = 1;
            lanes.push_back(w);
        }
    }
}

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
    if (!Fits(letters)) throw std::length_error("the fast search models at most 32 distinct counted things");
    std::vector<Variable> vars = MergeSlots(letters, slotVariable_);
    variableCount_ = static_cast<int>(vars.size());
    ApplyLetterLimit(letters, letterLimit, slotVariable_, vars);
    DropOverfullWords(vars);
    std::vector<Weights> lanes;
    const std::vector<int> counted = FixUncountedThings(vars, lanes);
    for (const Variable& var : vars) start_.push_back(var.domain);
    AddIdentityLanes(vars, counted, lanes);
    // The equations and the identities say what each count is: how far a variable still spreads
    // them guides the branching (the pair lanes, many and alike, would drown that).
    const size_t countLanes = lanes.size();
    if (tuning.pairLanes) AddPairLanes(vars, counted, tuning.pairSumsFrom, lanes);
    // The learned lanes come last, neutral until something is learned: no weights, every term 0.
    // Below a dozen counted things the search is over before learning pays for the wider lanes.
    const int learned = static_cast<int>(counted.size()) >= tuning.learnFrom ? std::max(0, tuning.learnedLanes) : 0;
    lanes.resize(lanes.size() + static_cast<size_t>(learned), Weights(vars.size(), 0));
    const std::vector<Weights> countWeights = buildLanes(vars, lanes, countLanes);
    keepLanesAfter_ = tuning.keepLanesAfter;
    pairLanesKept_ = std::max(0, tuning.pairLanesKept);
    rankLearnedAfter_ = tuning.rankLearnedAfter;
    offerLearnedAfter_ = tuning.offerLearnedAfter;
    adoptSharedEvery_ = tuning.adoptSharedEvery;
    for (int g : counted) {
        // An equation's own lane comes first among the lanes; it is left out only when its terms
        // do not fit (then the learned sums leave its variable out).
        for (int e = 0; e < countLanes_; ++e) {
            bool unit = true;
            for (size_t h = 0; h < vars.size() && unit; ++h) unit = countWeights[static_cast<size_t>(e)][h] == (static_cast<int>(h) == g);
            if (!unit) continue;
            equationLanes_.push_back(e);
            equationVariables_.push_back(g);
            break;
        }
    }
    static_assert(EquationStride >= MaxVariables, "every equation has a place");
    std::vector<std::int16_t> equationTerms(rows_.size() * ValueCount * EquationStride, 0);
    for (size_t row = 0; row < rows_.size(); ++row) {
        start_[static_cast<size_t>(rows_[row])].forEach([&](int v) {
            const std::uint8_t* t = term(static_cast<int>(row), v);
            std::int16_t* out = &equationTerms[(row * ValueCount + static_cast<size_t>(v)) * EquationStride];
            for (size_t i = 0; i < equationLanes_.size(); ++i)
                out[i] = static_cast<std::int16_t>(t[static_cast<size_t>(equationLanes_[i])] - Bias);
        });
    }
    equationTerms_ = std::make_shared<const std::vector<std::int16_t>>(std::move(equationTerms));
    auto make = std::make_shared<EquationMake>();
    make->inWord.assign(ValueCount * EquationStride, 0);
    for (size_t i = 0; i < equationVariables_.size(); ++i)
        for (size_t v = 0; v < ValueCount; ++v)
            make->inWord[v * EquationStride + i] = static_cast<std::int16_t>(vars[static_cast<size_t>(equationVariables_[i])].inWord[v]);
    for (size_t row = 0; row < rows_.size(); ++row) {
        make->slots.push_back(vars[static_cast<size_t>(rows_[row])].slots);
        const auto own = std::find(equationVariables_.begin(), equationVariables_.end(), rows_[row]);
        make->own.push_back(own == equationVariables_.end() ? -1 : static_cast<int>(own - equationVariables_.begin()));
    }
    equationMake_ = std::move(make);
}

std::vector<std::vector<int>> FastModel::buildLanes(const std::vector<Variable>& vars, const std::vector<Weights>& weights,
                                                   size_t countLanes) {
    std::vector<Weights> countWeights;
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
    // First which candidate lanes are kept: a lane whose terms do not fit in a byte is left out
    // (only sums can, and only for many slots counting one thing). Then the kept lanes' terms,
    // written value by value in the layout propagation reads: building each lane's terms apart and
    // turning them over took most of a model's building, which is a tenth of a short search.
    std::vector<int> kept;          // candidate lanes kept, in order
    std::vector<int> keptInWords;   // [v * kept + k]: what NumberWords[v] adds to kept lane k
    std::vector<int> laneTargets;
    countLanes_ = 0;
    learnedCount_ = 0;
    // Lanes past what propagation's buffers hold are left out (none are, with 19 counted things).
    std::vector<std::array<int, ValueCount>> inWordsOf;
    std::vector<std::uint8_t> startMask(n * ValueCount, 0);  // [h * ValueCount + v]: v in h's domain
    int mostSlots = 0;  // behind one variable with a choice
    for (size_t h = 0; h < n; ++h)
        if (rowOf_[h] >= 0) mostSlots = std::max(mostSlots, vars[h].slots);
    for (size_t h = 0; h < n; ++h) start_[h].forEach([&](int v) { startMask[h * ValueCount + static_cast<size_t>(v)] = 1; });
    for (size_t lane = 0; lane < weights.size() && kept.size() < static_cast<size_t>(MaxStride); ++lane) {
        const Weights& w = weights[lane];
        // What one word adds to the lane, for every number at once; most lanes weigh two or three
        // equations.
        std::array<int, ValueCount> inWords{};
        int target = 0;
        for (size_t g = 0; g < n; ++g) {
            target -= w[g] * vars[g].base;
            if (w[g] == 0) continue;
            for (size_t v = 0; v < ValueCount; ++v) inWords[v] += w[g] * vars[g].inWord[v];
        }
        // Most lanes fit by their largest numbers alone, whatever the domains.
        int widest = 0, mostOwn = 0;
        for (size_t v = 0; v < ValueCount; ++v) widest = std::max(widest, std::abs(inWords[v]));
        for (size_t h = 0; h < n; ++h)
            if (rowOf_[h] >= 0) mostOwn = std::max(mostOwn, std::abs(w[h]));
        const bool surely = widest * mostSlots + mostOwn * MaxNumber < Bias;
        bool fits = true;
        for (size_t h = 0; h < n && fits; ++h) {
            if (surely && rowOf_[h] >= 0) continue;
            const int slots = vars[h].slots, own = w[h];
            if (rowOf_[h] < 0) {
                start_[h].forEach([&](int v) { target -= slots * inWords[static_cast<size_t>(v)] - own * v; });
                continue;
            }
            // Over every number at once, the values outside the domain masked off: a loop the
            // compiler makes whole vectors of, where visiting the domain's values one by one took
            // half of a model's building.
            const std::uint8_t* in = &startMask[h * ValueCount];
            int outside = 0;
            for (size_t v = 0; v < ValueCount; ++v) {
                const int term = slots * inWords[v] - own * static_cast<int>(v);
                outside |= in[v] & static_cast<int>(term < -Bias || term >= Bias);
            }
            fits = outside == 0;
        }
        if (!fits) continue;
        if (lane < countLanes) {
            ++countLanes_;
            countWeights.push_back(w);
        }
        // Only the learned lanes have no weights; they come last.
        if (std::all_of(w.begin(), w.end(), [](int x) { return x == 0; })) ++learnedCount_;
        kept.push_back(static_cast<int>(lane));
        inWordsOf.push_back(inWords);
        laneTargets.push_back(target);
    }
    laneCount_ = static_cast<int>(kept.size());
    learnedFirst_ = laneCount_ - learnedCount_;
    stride_ = std::max(VectorBlock, (laneCount_ + VectorBlock - 1) / VectorBlock * VectorBlock);
    const size_t lanes = static_cast<size_t>(stride_);
    target_.assign(lanes, static_cast<std::int16_t>(Bias * static_cast<int>(rows)));
    for (size_t e = 0; e < kept.size(); ++e) target_[e] = static_cast<std::int16_t>(target_[e] + laneTargets[e]);
    // Every row adds one biased term to every lane, unused lanes included.
    terms_.assign(rows * ValueCount * lanes, static_cast<std::uint8_t>(Bias));
    keptInWords.assign(ValueCount * kept.size(), 0);
    for (size_t e = 0; e < kept.size(); ++e)
        for (size_t v = 0; v < ValueCount; ++v) keptInWords[v * kept.size() + e] = inWordsOf[e][v];
    std::vector<int> ownWeight(kept.size());
    for (size_t row = 0; row < rows; ++row) {
        const auto h = static_cast<size_t>(rows_[row]);
        for (size_t e = 0; e < kept.size(); ++e) ownWeight[e] = weights[static_cast<size_t>(kept[e])][h];
        const int slots = vars[h].slots;
        start_[h].forEach([&](int v) {
            std::uint8_t* out = &terms_[(row * ValueCount + static_cast<size_t>(v)) * lanes];
            const int* inWords = &keptInWords[static_cast<size_t>(v) * kept.size()];
            for (size_t e = 0; e < kept.size(); ++e)
                out[e] = static_cast<std::uint8_t>(slots * inWords[e] - ownWeight[e] * v + Bias);
        });
    }
    buildColumns();
    return countWeights;
}

std::optional<FastModel> FastModel::keepingLanes(const LaneUse& use) const {
    if (!laneFrom_.empty()) return std::nullopt;  // cut once, from the whole
    const int others = learnedFirst_ - countLanes_;
    const int fixed = countLanes_ + learnedCount_;
    int kept = (fixed + pairLanesKept_ + VectorBlock - 1) / VectorBlock * VectorBlock - fixed;
    if (kept >= others) return std::nullopt;
    // The room past pairLanesKept_ in the block: more learned lanes, where the search learns.
    const int extra = learnedCount_ > 0 ? kept - pairLanesKept_ : 0;
    kept -= extra;
    const auto pruned = [&use](int e) {
        return static_cast<size_t>(e) < use.pruned.size() ? use.pruned[static_cast<size_t>(e)] : 0u;
    };
    std::vector<int> best(static_cast<size_t>(others));
    for (int i = 0; i < others; ++i) best[static_cast<size_t>(i)] = countLanes_ + i;
    std::stable_sort(best.begin(), best.end(), [&](int a, int b) { return pruned(a) > pruned(b); });
    best.resize(static_cast<size_t>(kept));
    std::sort(best.begin(), best.end());

    // Built member by member rather than copied whole and then cut: on 15 threads the searches'
    // passing copies of every lane's terms raised the run's peak memory from 25 to 33 MB.
    FastModel cut;
    cut.variableCount_ = variableCount_;
    cut.countLanes_ = countLanes_;
    cut.slotVariable_ = slotVariable_;
    cut.start_ = start_;
    cut.rows_ = rows_;
    cut.rowOf_ = rowOf_;
    cut.columns_ = columns_;
    cut.learnedCount_ = learnedCount_ + extra;
    // The learned lanes' columns, laid out for their new count: those learned keep their slots.
    const auto had = static_cast<size_t>(learnedCount_), has = static_cast<size_t>(cut.learnedCount_);
    cut.learnedColumns_.assign(rows_.size() * WindowsPerColumn * has * Window, static_cast<std::uint8_t>(Bias));
    for (size_t row = 0; row < rows_.size(); ++row)
        for (size_t slot = 0; slot < had; ++slot)
            for (size_t w = 0; w < WindowsPerColumn; ++w) {
                const int v = static_cast<int>(w * Window);
                std::memcpy(&cut.learnedColumns_[ColumnAt(row, slot, v, has)], &learnedColumns_[ColumnAt(row, slot, v, had)], Window);
            }
    cut.equationLanes_ = equationLanes_;  // among the first lanes, which stay where they are
    cut.equationVariables_ = equationVariables_;
    cut.equationTerms_ = equationTerms_;
    cut.equationMake_ = equationMake_;
    cut.keepLanesAfter_ = keepLanesAfter_;
    cut.pairLanesKept_ = pairLanesKept_;
    cut.rankLearnedAfter_ = rankLearnedAfter_;
    cut.offerLearnedAfter_ = offerLearnedAfter_;
    cut.adoptSharedEvery_ = adoptSharedEvery_;
    for (int e = 0; e < countLanes_; ++e) cut.laneFrom_.push_back(e);
    cut.laneFrom_.insert(cut.laneFrom_.end(), best.begin(), best.end());
    cut.learnedFirst_ = static_cast<int>(cut.laneFrom_.size());
    for (int e = learnedFirst_; e < laneCount_; ++e) cut.laneFrom_.push_back(e);
    cut.laneFrom_.insert(cut.laneFrom_.end(), static_cast<size_t>(extra), -1);
    cut.laneCount_ = static_cast<int>(cut.laneFrom_.size());
    cut.stride_ = std::max(VectorBlock, (cut.laneCount_ + VectorBlock - 1) / VectorBlock * VectorBlock);
    cut.fromStride_ = stride_;

    // The lanes past those in use are as the whole model's: every term at the bias, never read
    // by columns. The learned lanes keep their slots, so their columns stay where they were.
    const size_t rows = rows_.size();
    const size_t from = static_cast<size_t>(stride_), lanes = static_cast<size_t>(cut.stride_);
    cut.target_.assign(lanes, static_cast<std::int16_t>(Bias * static_cast<int>(rows)));
    cut.terms_.assign(rows * ValueCount * lanes, static_cast<std::uint8_t>(Bias));
    for (size_t e = 0; e < cut.laneFrom_.size(); ++e) {
        if (cut.laneFrom_[e] < 0) continue;  // a learned lane of the cut's own, neutral until learned
        const auto f = static_cast<size_t>(cut.laneFrom_[e]);
        cut.target_[e] = target_[f];
        for (size_t i = 0; i < rows * ValueCount; ++i) cut.terms_[i * lanes + e] = terms_[i * from + f];
    }
    const auto built = static_cast<size_t>(learnedFirst_), cutBuilt = static_cast<size_t>(cut.learnedFirst_);
    ColumnBytes columns(rows * WindowsPerColumn * cutBuilt * Window, static_cast<std::uint8_t>(Bias));
    for (size_t row = 0; row < rows; ++row)
        for (size_t e = 0; e < cutBuilt; ++e)
            for (size_t w = 0; w < WindowsPerColumn; ++w) {
                const int v = static_cast<int>(w * Window);
                const size_t f = static_cast<size_t>(cut.laneFrom_[e]);
                std::memcpy(&columns[ColumnAt(row, e, v, cutBuilt)], &(*columns_)[ColumnAt(row, f, v, built)], Window);
            }
    cut.columns_ = std::make_shared<const ColumnBytes>(std::move(columns));
    return cut;
}

void FastModel::narrowLanes(Domains& d) const {
    if (laneFrom_.empty()) return;
    const size_t rows = rows_.size();
    const size_t lanes = static_cast<size_t>(stride_);
    Domains narrow;
    narrow.layOut(rows, lanes, Bias);
    narrow.values = std::move(d.values);
    narrow.open = d.open;
    narrow.below.assign(lanes, 0);  // the lanes past those in use hold the bias alone
    narrow.above.assign(lanes, 0);
    for (size_t e = 0; e < laneFrom_.size(); ++e) {
        if (laneFrom_[e] < 0) continue;  // its own learned lanes stay neutral, as laid out
        const auto f = static_cast<size_t>(laneFrom_[e]);
        narrow.below[e] = d.below[f];
        narrow.above[e] = d.above[f];
        for (size_t row = 0; row < rows; ++row) {
            narrow.ownRow(row)[e] = d.low(row)[f];
            narrow.ownRow(row)[lanes + e] = d.high(row)[f];
        }
    }
    d = std::move(narrow);
}

void FastModel::widenLanes(Domains& d, const FastModel& whole) const {
    if (laneFrom_.empty()) {
        forgetLearned(d);
    } else {
        whole.summariseAll(d);
    }
}

void FastModel::buildColumns() {
    const size_t rows = rows_.size();
    const auto built = static_cast<size_t>(learnedFirst_);
    // Value by value, reading each value's terms in order; the values outside a row's domain are
    // never tested, whatever their column holds.
    ColumnBytes columns(rows * built * ColumnLength, static_cast<std::uint8_t>(Bias));
    for (size_t row = 0; row < rows; ++row) {
        start_[static_cast<size_t>(rows_[row])].forEach([&](int v) {
            const std::uint8_t* t = term(static_cast<int>(row), v);
            std::uint8_t* const to = &columns[ColumnAt(row, 0, v, built)];
            for (size_t e = 0; e < built; ++e) to[e * Window] = t[e];
        });
    }
    columns_ = std::make_shared<const ColumnBytes>(std::move(columns));
    learnedColumns_.assign(static_cast<size_t>(learnedCount_) * rows * ColumnLength, static_cast<std::uint8_t>(Bias));
}

}  // namespace quorvel
