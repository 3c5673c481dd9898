// The constraint model behind the fast search: one variable per counted thing, a bitset domain for
// each, and bounds reasoning over the letter-count equations and over sums of them.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "letter_slots.h"

namespace quorvel {

// A set of the values 0 to 100.
struct ValueSet {
    std::array<std::uint64_t, 2> bits{};

    static ValueSet Range(int lo, int hi);  // empty when hi < lo; clamped to 0..100
    static ValueSet Single(int v) { return Range(v, v); }
    bool empty() const { return (bits[0] | bits[1]) == 0; }
    bool contains(int v) const { return (bits[static_cast<unsigned>(v) >> 6] >> (v & 63)) & 1u; }
    int size() const { return std::popcount(bits[0]) + std::popcount(bits[1]); }
    int lowest() const {  // meaningful when not empty
        return bits[0] ? std::countr_zero(bits[0]) : 64 + std::countr_zero(bits[1]);
    }
    // The smallest member >= v, or -1.
    int next(int v) const;
    void intersect(const ValueSet& o) {
        bits[0] &= o.bits[0];
        bits[1] &= o.bits[1];
    }
    bool operator==(const ValueSet&) const = default;

    template <class F>
    void forEach(F&& f) const {
        for (int w = 0; w < 2; ++w) {
            for (std::uint64_t b = bits[w]; b; b &= b - 1) f(w * 64 + std::countr_zero(b));
        }
    }
};

// One lane per equation. The lanes hold the terms of the equations that one value of one variable
// contributes, so a whole value is tested against every equation at once.
inline constexpr int MaxLanes = 32;
struct alignas(64) LaneVector {
    std::array<std::int16_t, MaxLanes> lane{};
};

// The search's equations, with the slots that count the same thing merged into one variable (their
// right-hand sides are equal, so their values must be). For variable g counting thing t with base
// count B and m slots:  sum over variables h of m_h * count_t(word(x_h))  -  x_g  =  -B.
// Extra lanes hold sums of such equations; they see that one word fixes all its letters at once.
class FastModel {
public:
    static constexpr int MaxVariables = 28;  // 26 letters, vowels, consonants

    // What the propagation keeps per node of the search.
    struct Domains {
        std::array<ValueSet, MaxVariables> values;
        std::array<LaneVector, MaxVariables> low;   // per variable: smallest term over its values
        std::array<LaneVector, MaxVariables> high;  // and the largest
        LaneVector lowSum;                          // the sums of those over the variables
        LaneVector highSum;
    };

    // Builds the model of the active slots of `letters`; `letterLimit` bounds the in-word count of
    // the last slot as the evaluation does.
    FastModel(const TLetterArray& letters, std::int32_t letterLimit);

    int variableCount() const { return variableCount_; }
    int variableOfSlot(int slotIndex) const { return slotVariable_[static_cast<size_t>(slotIndex)]; }

    // Sets up the root domains and propagates; false when no combination can be true.
    bool initialise(Domains& d) const;
    // Restricts variable g to the one value v and propagates; false when that leaves no true
    // combination. `d` is garbage after a false return.
    bool assign(Domains& d, int g, int v) const;

    // Nodes and filter passes made so far (for measurements).
    mutable std::uint64_t filterCalls = 0;

private:
    bool propagate(Domains& d, std::uint32_t changed) const;
    void summarise(Domains& d, int g) const;

    int variableCount_ = 0;
    int laneCount_ = 0;
    std::vector<int> slotVariable_;
    std::array<ValueSet, MaxVariables> start_{};
    LaneVector target_{};  // the right-hand side of each lane
    // term_[g][v]: what variable g taking value v adds to every lane.
    std::vector<std::array<LaneVector, 101>> term_;
};

}  // namespace quorvel
