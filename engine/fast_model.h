// The constraint model behind the fast search: one variable per counted thing, a bitset domain for
// each, and bounds reasoning over the letter-count equations and over sums of them.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "letter_slots.h"
#include "value_set.h"

namespace quorvel {

// Storage that starts on a cache line, for the columns of FastModel.
template <class T>
struct LineAllocator {
    using value_type = T;
    static constexpr std::align_val_t Line{64};
    LineAllocator() = default;
    template <class U>
    LineAllocator(const LineAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), Line)); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, Line); }  // unsized: clang needs a flag for the sized one
    friend bool operator==(const LineAllocator&, const LineAllocator&) { return true; }
};

// The search's equations, with the slots that count the same thing from the same base count merged
// into one variable (their right-hand sides are equal, so their values must be). For variable g
// counting thing t with base count B, and m_h slots behind variable h:
//     sum over h of m_h * count_t(NumberWords[x_h])  -  x_g  =  -B.
// Each equation is a lane; further lanes hold weighted sums of equations (the sum of all, the class
// identities, the difference and sum of every two), which see that one word fixes all its letters
// at once. A variable's value contributes one small term to every lane, so
// testing a value against all the bounds is a few vector compares.
//
// Built in fast_model.cpp; propagation lives in propagation.cpp.
class FastModel {
public:
    // At most this many distinct counted things; the parser makes at most 28 (26 letters, vowels,
    // consonants), since the slots of one letter share one base count.
    static constexpr int MaxVariables = 32;

    // One bit per variable with a choice: which rows propagation must look at again.
    using RowMask = std::uint32_t;

    // What propagation keeps per node: the domains and, per lane, the smallest and largest term of
    // every variable, and the room their sums leave on either side of the lane's target. Sized for
    // one model. A copy holds all of its own; a node branched from another (branchFrom) shares with
    // it the rows' extremes that it has not moved, and writes a row's into its own store when it
    // moves them. Most of a node is its rows' extremes (4.6 of 5.4 KB on the 28-blank template
    // with letters asked for twice), and a child moves those of about half its rows or fails
    // first: copying them all for every child was a quarter of the misses of the nearest cache.
    // Shared, the search is the same in 0.95 of the instructions and 0.89 of those misses
    // (simulated with this machine's caches), and timed in turn it took 0.97 of the time.
    struct Domains {
        std::vector<ValueSet> values;
        std::vector<std::int16_t> below;  // [lane]: the target less the sum of the lows
        std::vector<std::int16_t> above;  // [lane]: the sum of the highs less the target
        // The rows with more than one value, as propagation left them (every row until it has
        // run). A caller that narrows a row tells propagation which, so only those rows' bits
        // need working out again; a bit left set for a row that has since lost all but one value
        // costs a look and nothing else.
        RowMask open = ~RowMask{0};

        Domains() = default;
        Domains(const Domains& other) { *this = other; }
        Domains& operator=(const Domains& other);
        // Moving keeps the store where it is, and with it what points into it.
        Domains(Domains&&) noexcept = default;
        Domains& operator=(Domains&&) noexcept = default;
        friend bool operator==(const Domains& a, const Domains& b);

        // A child of `parent`, for a search that keeps the parent as it is while the child lives.
        void branchFrom(const Domains& parent);
        // Every row's extremes in the node's own store.
        void flatten();

        // A row's lowest terms, lane by lane (biased); its highest follow them.
        const std::uint8_t* low(size_t row) const { return rowAt_[row]; }
        const std::uint8_t* high(size_t row) const { return rowAt_[row] + lanes_; }
        // For propagation: the row's place in the node's own store, and moving the row there once
        // its extremes are written.
        std::uint8_t* ownRow(size_t row) { return store_.data() + row * 2 * lanes_; }
        bool owns(size_t row) const { return rowAt_[row] == store_.data() + row * 2 * lanes_; }
        void settleRow(size_t row) { rowAt_[row] = ownRow(row); }
        // For a lane learned: where the row's extremes are, its own or shared.
        std::uint8_t* rowForLane(size_t row) { return rowAt_[row]; }
        // Sizes the store for `rows` rows of `lanes` lanes, each at the bias, all its own.
        void layOut(size_t rows, size_t lanes, std::uint8_t bias);

    private:
        void copyAllButRows(const Domains& other);
        std::vector<std::uint8_t> store_;  // [row * 2 * lanes]: its lows, then its highs
        std::array<std::uint8_t*, MaxVariables> rowAt_{};
        size_t rows_ = 0, lanes_ = 0;
    };

    static_assert(std::numeric_limits<RowMask>::digits >= MaxVariables, "a row mask holds every variable");
    static bool Fits(const TLetterArray& letters);

    // Which lanes a model gets beyond the equations. Any choice gives the same answers; it only
    // moves the balance between pruning and the cost of each propagation.
    struct Tuning {
        bool pairLanes = true;  // the difference of every two equations
        int pairSumsFrom = 12;  // and their sum, from this many equations on
        int learnedLanes = 32;  // lanes kept free for sums that the search learns (see below)
        int learnFrom = 12;     // from this many equations on
        // After this many nodes (0: never) a search keeps only the pair lanes that pruned most in
        // them, this many (see below); where it learns lanes, the rest of the vector block goes
        // to more learned lanes, and elsewhere to more pair lanes.
        std::uint64_t keepLanesAfter = 1024;
        int pairLanesKept = 60;
        // After this many nodes (0: never) a search replaces the learned lane that pruned least
        // rather than the oldest (see PartSearch); never when it is to keep its lanes only then
        // or later, as the two would count at once.
        std::uint64_t rankLearnedAfter = 4096;
        // A search offers the others of its run a learned lane once it has stayed in place for
        // this many of the search's learnings (0: never), and takes up what they offered every
        // adoptSharedEvery nodes (see SharedSums).
        std::uint64_t offerLearnedAfter = 50;
        std::uint64_t adoptSharedEvery = 64;
    };

    // Builds the model of the active slots of `letters`; `letterLimit` bounds the in-word count of
    // the last slot as the evaluation does. Throws std::length_error when !Fits(letters).
    FastModel(const TLetterArray& letters, std::int32_t letterLimit, const Tuning& tuning);
    FastModel(const TLetterArray& letters, std::int32_t letterLimit) : FastModel(letters, letterLimit, Tuning{}) {}

    int variableCount() const { return variableCount_; }
    int variableOfSlot(int slotIndex) const { return slotVariable_[static_cast<size_t>(slotIndex)]; }

    // Sets up the root domains and propagates; false when no combination can be true.
    bool initialise(Domains& d) const;
    // Restricts variable g to the one value v and propagates; false when that leaves no true
    // combination (`d` is then left half-done and must not be used).
    bool assign(Domains& d, int g, int v) const;
    // How often each lane narrowed a variable or left a node without a true combination, counted
    // by propagation when given one. The lanes before countFrom are not counted, which costs less.
    struct LaneUse {
        std::vector<std::uint32_t> pruned;  // [lane]
        size_t countFrom = 0;
    };
    // Propagates after the caller narrowed d.values[g] in domains that propagation had settled;
    // false when no true combination is left.
    bool restrict(Domains& d, int g, LaneUse* use = nullptr) const;
    // The same, after also narrowing every variable to its values in `box` (one set per variable).
    bool restrict(Domains& d, int g, const std::vector<ValueSet>& box, LaneUse* use = nullptr) const;
    // How far variable g's values still spread the counts: the sum over the lanes of the equations
    // and the identities of the gap between its smallest and largest term. 0 for a variable fixed
    // from the start.
    int termSpread(const Domains& d, int g) const;
    // For every variable with a choice, its count of values and its termSpread; the others get
    // counts below 2. One call for the whole branching rule, in the processor's own popcount
    // where it has one.
    struct ChoiceFigures {
        std::array<int, MaxVariables> values{}, spread{};
    };
    void choiceFigures(const Domains& d, ChoiceFigures& out) const;

    // Learning lanes. Bounds on a fixed set of lanes miss most of what the equations rule out
    // together: measured on the 22-blank template with letters asked for twice, a linear program
    // over every equation at every node would leave a fifth of the assignments. Where it would
    // prune, a sum of the equations with small whole weights (mostly -1, 0 and 1) often proves it
    // on its bounds alone, and the same few sums keep doing so nearby. The search looks for such a
    // sum now and then (findSeparatingSum) and keeps the latest ones, or those that prune most, in
    // the learned lanes (learnLane), which then prune and narrow as the others do. A model copied
    // for one search can learn; the lanes of a model that learned nothing are neutral, and domains
    // pass between the two through adoptLearned and forgetLearned.
    int learnedLaneCount() const { return learnedCount_; }
    size_t learnedLane(int slot) const { return static_cast<size_t>(learnedFirst_ + slot); }  // its lane
    struct SeparationScratch {  // buffers for findSeparatingSum, one per caller
        std::vector<float> terms;
        std::vector<int> rowStart;
        std::vector<size_t> openRows;
    };
    // A weighted sum of the equations (weights per variable) whose terms, at their largest within
    // d's values, cannot reach its target: proof that d holds no true combination. Checked
    // exactly. None when the search for one fails, which proves nothing.
    std::optional<std::vector<int>> findSeparatingSum(const Domains& d, SeparationScratch& scratch) const;
    // Makes learned lane `slot` the sum with `weights`, in place of what it was; false (and the lane
    // unchanged) when a row's terms spread wider than a byte or a weight is past 16 bits. The
    // domains of this model must then have the lane summarised again (summariseLearned) before
    // propagation uses them.
    bool learnLane(int slot, const std::vector<int>& weights);
    void summariseLearned(Domains& d, int slot) const;
    // Domains settled by a model with other learned lanes (or none), made fit for this one; and
    // this model's domains made fit for a model that learned nothing.
    void adoptLearned(Domains& d) const;
    void forgetLearned(Domains& d) const;
    // Every row's extremes and the lane sums from the values alone: what propagation leaves in d
    // whatever it did before.
    void summariseAll(Domains& d) const;

    // Keeping the lanes that pay. A few lanes do most of the narrowing, and which few depends on
    // the template: on the 28-blank template with letters asked for twice, 120 of the 318 lanes
    // did 93 % of it, and the pair lanes chosen so on the 24-blank one left the repeated-letter
    // kind twice the assignments. So a search counts what each lane does over its first nodes,
    // then keeps the pair lanes that pruned most. Measured on the 22- to 28-blank templates with
    // letters asked for twice and on templates of the other kinds, one core: after 4096 nodes,
    // keeping 76 of the 266 (a vector block of 128 lanes with the equations, the identities and
    // the learned lanes) left up to 15 % more assignments and took 0.8 to 1.05 times as long,
    // 0.88 in all; 40 or 140 lanes did no better. Choosing after 1024 nodes rather than 4096,
    // measured on 55 templates of every kind: the runs of 30 to 60 ms took 0.72 to 0.93 times as
    // long, those of the repeated-letter kind 0.86 to 1.07, the longest about as long; after 512
    // or 2048 nodes, 1.03 and 1.01 times as long as after 1024 in all.
    // Where the block has room past those, it goes to learned lanes: on the templates of 18
    // counted things, 48 learned lanes and 60 pair lanes rather than 32 and 76. Counted in
    // instructions on one core over 87 templates of every kind, that took 0.966 of them by their
    // geometric mean: 0.94 on 24 random templates of 28 blanks with the vowels, 0.89 to 0.98 on
    // the 22- to 35-blank ones with letters asked for twice, and the short runs the same as
    // before (within 1 %). 56 or 64 learned lanes did about as well as 48 (1.003 and 0.996).
    // keepingLanes cuts a model down to its equations, identities and learned lanes and the pair
    // lanes that pruned most in `use`, tuning's pairLanesKept of them, and fills the vector block
    // with learned lanes of its own (neutral until learned), or with more pair lanes in a model
    // that learns none; none when that would keep every pair lane, or when the model is cut
    // already. Its domains are laid out for its lanes: narrowLanes lays out those of the model it
    // was cut from (the learned lanes as they were, its own neutral), and widenLanes makes its own
    // fit for `whole`, a model of every lane that learned nothing.
    std::uint64_t keepLanesAfter() const { return keepLanesAfter_; }
    std::uint64_t rankLearnedAfter() const { return rankLearnedAfter_; }
    std::uint64_t offerLearnedAfter() const { return offerLearnedAfter_; }
    std::uint64_t adoptSharedEvery() const { return adoptSharedEvery_; }
    std::optional<FastModel> keepingLanes(const LaneUse& use) const;
    void narrowLanes(Domains& d) const;
    void widenLanes(Domains& d, const FastModel& whole) const;

    struct Variable;  // what building knows of one variable (fast_model.cpp)

private:
    FastModel() = default;  // for keepingLanes
    // Lane e is the sum over g of weights[e][g] times the equation of variable g; the first
    // `countLanes` weights are the equations and the identities.
    // Returns the weights of the first lanes kept: the equations and the identities.
    std::vector<std::vector<int>> buildLanes(const std::vector<Variable>& vars,
                                             const std::vector<std::vector<int>>& weights, size_t countLanes);
    void buildColumns();
    bool propagate(Domains& d, RowMask changedRows, LaneUse* use) const;
    bool propagateAvx2(Domains& d, RowMask changedRows, LaneUse* use) const;  // where built
    void fillChoiceFigures(const Domains& d, ChoiceFigures& out) const;
    void choiceFiguresAvx2(const Domains& d, ChoiceFigures& out) const;  // where built
    int spreadOfRow(const Domains& d, int row) const;
    template <bool Avx2, size_t FixedLanes>
    bool settle(Domains& d, RowMask changedRows, LaneUse* use) const;
    bool summarise(Domains& d, int row, std::uint8_t* slack) const;
    template <bool Inwards, bool InBytes, size_t FixedLanes>
    bool summariseAvx2(Domains& d, int row, std::uint8_t* slack, std::uint8_t* belowBytes, std::uint8_t* aboveBytes,
                       const ValueSet* given) const;  // where built
    template <bool Counting, bool Avx2, size_t FixedLanes, class Room>
    bool filter(Domains& d, int row, const std::uint64_t* wideLanes, const std::uint64_t* countedLanes, LaneUse* use,
                const Room* below, const Room* above, ValueSet& left) const;
    template <bool Counting, bool Avx2, size_t Windows, size_t FixedLanes, class Room>
    bool narrowWindows(Domains& d, int row, const std::uint64_t* wideLanes, const std::uint64_t* countedLanes, LaneUse* use,
                       int lowest, int windows, const Room* below, const Room* above, ValueSet& left) const;
    void noteFailure(const Domains& d, LaneUse& use) const;
    template <size_t Padded>
    std::optional<std::vector<int>> separatingSum(const Domains& d, SeparationScratch& scratch) const;
    std::optional<std::vector<int>> separatingSumAvx2(const Domains& d, SeparationScratch& scratch, bool narrow) const;  // where built
    static constexpr int MaxStride = 512;
    // Terms are stored biased by +128 in unsigned bytes, whose minimum and maximum every vector
    // unit has.
    static constexpr int Bias = 128;
    const std::uint8_t* term(int row, int v) const {
        return &terms_[(static_cast<size_t>(row) * ValueCount + static_cast<size_t>(v)) * static_cast<size_t>(stride_)];
    }

    int variableCount_ = 0;
    int laneCount_ = 0;  // lanes in use
    int countLanes_ = 0;  // the first lanes: the equations and the identities
    int stride_ = 0;     // lanes stored: laneCount_ rounded up to a whole vector block
    std::vector<int> slotVariable_;
    std::vector<ValueSet> start_;
    std::vector<int> rows_;   // the variables with a choice at the root, one row of terms each
    std::vector<int> rowOf_;  // per variable: its row, or -1 when its value is fixed
    std::vector<std::int16_t> target_;  // [lane]: the right-hand side
    std::vector<std::uint8_t> terms_;   // [(row * ValueCount + value) * stride_ + lane], biased
    // The terms again, lane by lane: for each row and lane, a column of the terms of the values 0
    // to 100 in order (biased, as in terms_), in four windows of 32 values. The few lanes where a
    // row's values can leave the bounds then test the values of a window at once, a few vector
    // compares on one stretch of memory: the level sets that did it with two look-ups per lane,
    // each to a set of its own, made propagation take the most misses of the nearest cache
    // (measured on the 28-blank template with letters asked for twice: 34 million in all, of which
    // 14 million were those look-ups, against 20 million so).
    // A row's windows of one range of values lie side by side for all its lanes (see ColumnAt),
    // and deep in the search a row's values lie in one window: the windows it tests then share
    // their cache lines two by two, where a lane's window shared its line with another window of
    // the same lane that the row did not test. Simulated with this machine's caches on that
    // template, that took 0.86 of the misses of the nearest cache; timed in turn on one core, it
    // and the 24-blank one took 0.95 of the time by their quickest runs; the search is the same.
    // The columns of the lanes built with the model never change, so copies of a model share
    // them, and a model cut down to the lanes that pay (keepingLanes) lays out its own; those of
    // the learned lanes are the model's own, written as each lane is learned. The windows start
    // at the multiples of 32 and the columns on a cache line, so that a window lies within one
    // line.
    static constexpr size_t ColumnLength = 128;
    static_assert(ColumnLength % 64 == 0 && ColumnLength >= ValueCount, "whole windows of 32, on whole lines");
    using ColumnBytes = std::vector<std::uint8_t, LineAllocator<std::uint8_t>>;
    static constexpr size_t Window = 32, WindowsPerColumn = ColumnLength / Window;
    std::shared_ptr<const ColumnBytes> columns_;  // the lanes before learnedFirst_
    ColumnBytes learnedColumns_;                 // the learned lanes, by slot
    // Where value v's term of a row in one of `lanes` lanes (those of columns_ or of
    // learnedColumns_) lies.
    static size_t ColumnAt(size_t row, size_t lane, int v, size_t lanes) {
        const auto value = static_cast<size_t>(v);
        return ((row * WindowsPerColumn + value / Window) * lanes + lane) * Window + value % Window;
    }
    // The lanes from learnedFirst_ on are learned ones; equationLanes_ are the lanes of the
    // variables' own equations, in order, and equationVariables_ their variables.
    int learnedFirst_ = 0;
    int learnedCount_ = 0;
    std::vector<int> equationLanes_, equationVariables_;
    // The equations' terms again, value by value and without the bias, for the learning, which
    // reads only them: at [(row * ValueCount + value) * EquationStride + i] the term of the i-th
    // equation lane, 0 past the last. They never change, so copies of a model share them.
    static constexpr size_t EquationStride = 32;
    std::shared_ptr<const std::vector<std::int16_t>> equationTerms_;
    // How those terms are made: a row's term in the i-th equation is its slots times what its word
    // adds to that equation's thing, less its value where the equation is its own. A sum of the
    // equations is then weighed once per word rather than once per row and value.
    struct EquationMake {
        std::vector<std::int16_t> inWord;  // [v * EquationStride + i]: what NumberWords[v] adds
        std::vector<int> slots, own;       // per row: its slots, and its own equation's place or -1
    };
    std::shared_ptr<const EquationMake> equationMake_;
    const std::int16_t* equationTerms(size_t row, int v) const {
        return &(*equationTerms_)[(row * ValueCount + static_cast<size_t>(v)) * EquationStride];
    }
    std::uint64_t keepLanesAfter_ = 0;
    int pairLanesKept_ = 0;
    std::uint64_t rankLearnedAfter_ = 0;
    std::uint64_t offerLearnedAfter_ = 0;
    std::uint64_t adoptSharedEvery_ = 0;
    // A model cut by keepingLanes: per lane, the lane of the model it was cut from (-1 for its own
    // learned lanes), and that model's stride. Empty for a model of every lane.
    std::vector<int> laneFrom_;
    int fromStride_ = 0;
};

}  // namespace quorvel
