// A set of the values a blank can take, as two machine words.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "number_words.h"

namespace quorvel {

// The values 0 to 100: how many numbers a blank may be filled with.
inline constexpr int ValueCount = MaxNumber + 1;

struct ValueSet {
    std::array<std::uint64_t, 2> bits{};
    static_assert(ValueCount <= 2 * 64, "the values must fit the two words");

    static constexpr ValueSet Range(int lo, int hi) {  // empty when hi < lo; clamped to 0..100
        ValueSet s;
        for (int v = lo < 0 ? 0 : lo; v <= hi && v <= MaxNumber; ++v) s.insert(v);
        return s;
    }
    static constexpr ValueSet Single(int v) {  // as Range(v, v), its words made in registers
        ValueSet s;
        if (v < 0 || v > MaxNumber) return s;
        const std::uint64_t bit = std::uint64_t{1} << (v & 63);
        s.bits[0] = v < 64 ? bit : 0;
        s.bits[1] = v < 64 ? 0 : bit;
        return s;
    }
    constexpr bool empty() const { return (bits[0] | bits[1]) == 0; }
    constexpr bool contains(int v) const {
        return v >= 0 && v < 128 && ((bits[static_cast<unsigned>(v) >> 6] >> (v & 63)) & 1u);
    }
    constexpr int size() const { return std::popcount(bits[0]) + std::popcount(bits[1]); }
    // size() > 1 without counting, which builds without a popcount instruction pay for.
    constexpr bool several() const {
        return ((bits[0] & (bits[0] - 1)) | (bits[1] & (bits[1] - 1))) != 0 || (bits[0] != 0 && bits[1] != 0);
    }
    constexpr int lowest() const {  // meaningful when not empty
        return bits[0] ? std::countr_zero(bits[0]) : 64 + std::countr_zero(bits[1]);
    }
    constexpr int highest() const {  // meaningful when not empty
        return bits[1] ? 127 - std::countl_zero(bits[1]) : 63 - std::countl_zero(bits[0]);
    }
    // The values from `from` (at most 100) to from + 31, value from + i at bit i.
    constexpr std::uint32_t window(int from) const {
#if defined(__SIZEOF_INT128__)
        return static_cast<std::uint32_t>(wide() >> from);
#else
        const auto word = static_cast<unsigned>(from) >> 6, shift = static_cast<unsigned>(from) & 63;
        std::uint64_t w = bits[word] >> shift;
        if (word == 0 && shift != 0) w |= bits[1] << (64 - shift);
        return static_cast<std::uint32_t>(w);
#endif
    }
    // Takes out the values of a window from `from` on, as window() gives them.
    constexpr void removeWindow(int from, std::uint32_t values) {
#if defined(__SIZEOF_INT128__)
        const Wide left = wide() & ~(static_cast<Wide>(values) << from);
        bits[0] = static_cast<std::uint64_t>(left);
        bits[1] = static_cast<std::uint64_t>(left >> 64);
#else
        const auto word = static_cast<unsigned>(from) >> 6, shift = static_cast<unsigned>(from) & 63;
        bits[word] &= ~(static_cast<std::uint64_t>(values) << shift);
        if (word == 0 && shift > 32) bits[1] &= ~(static_cast<std::uint64_t>(values) >> (64 - shift));
#endif
    }
    // window() and removeWindow() for a multiple of 32, the windows propagation takes: each lies
    // within one word, so neither shifts both words as one 128-bit number.
    constexpr std::uint32_t alignedWindow(int from) const {
        return static_cast<std::uint32_t>(bits[static_cast<unsigned>(from) >> 6] >> (from & 32));
    }
    constexpr void removeAlignedWindow(int from, std::uint32_t values) {
        // Both words masked, rather than one picked by its index: a set held in registers then
        // stays there, where writing one word of it through memory and reading the set back
        // whole waits on the store.
        const std::uint64_t taken = static_cast<std::uint64_t>(values) << (from & 32);
        const bool high = (from & 64) != 0;
        bits[0] &= high ? ~std::uint64_t{0} : ~taken;
        bits[1] &= high ? ~taken : ~std::uint64_t{0};
    }
    constexpr void insert(int v) { bits[static_cast<unsigned>(v) >> 6] |= std::uint64_t{1} << (v & 63); }
    constexpr void intersect(const ValueSet& o) {
        bits[0] &= o.bits[0];
        bits[1] &= o.bits[1];
    }
    constexpr void unite(const ValueSet& o) {
        bits[0] |= o.bits[0];
        bits[1] |= o.bits[1];
    }
    constexpr void remove(const ValueSet& o) {
        bits[0] &= ~o.bits[0];
        bits[1] &= ~o.bits[1];
    }
    constexpr bool meets(const ValueSet& o) const { return ((bits[0] & o.bits[0]) | (bits[1] & o.bits[1])) != 0; }
    constexpr bool within(const ValueSet& o) const { return ((bits[0] & ~o.bits[0]) | (bits[1] & ~o.bits[1])) == 0; }
    bool operator==(const ValueSet&) const = default;

private:
#if defined(__SIZEOF_INT128__)
    __extension__ using Wide = unsigned __int128;
    // Both words as one number, for shifts by any amount without a branch.
    constexpr Wide wide() const { return static_cast<Wide>(bits[1]) << 64 | bits[0]; }
#endif

public:

    template <class F>
    constexpr void forEach(F&& f) const {
        for (int w = 0; w < 2; ++w) {
            for (std::uint64_t b = bits[static_cast<size_t>(w)]; b; b &= b - 1) f(w * 64 + std::countr_zero(b));
        }
    }
};

}  // namespace quorvel
