// Propagation over the model's lanes: the hot loops of the fast search.
#include "fast_model.h"

#include "avx2_build.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quorvel {

bool FastModel::initialise(Domains& d) const {
    const size_t rows = rows_.size();
    d.values = start_;
    for (const ValueSet& s : d.values) {
        if (s.empty()) return false;
    }
    // The rows' extremes and the room they leave, from the start.
    summariseAll(d);
    // With every value fixed from the start, each lane's target is what is left of it.
    if (rows == 0) return std::all_of(target_.begin(), target_.end(), [](std::int16_t t) { return t == 0; });
    return propagate(d, rows >= static_cast<size_t>(std::numeric_limits<RowMask>::digits) ? ~RowMask{0} : (RowMask{1} << rows) - 1u,
                     nullptr);
}

bool FastModel::assign(Domains& d, int g, int v) const {
    ValueSet& values = d.values[static_cast<size_t>(g)];
    if (!values.contains(v)) return false;
    const int row = rowOf_[static_cast<size_t>(g)];
    if (row < 0) return true;  // fixed from the start
    values = ValueSet::Single(v);
    return propagate(d, RowMask{1} << row, nullptr);
}

bool FastModel::restrict(Domains& d, int g, LaneUse* use) const {
    if (d.values[static_cast<size_t>(g)].empty()) return false;
    const int row = rowOf_[static_cast<size_t>(g)];
    return row < 0 || propagate(d, RowMask{1} << row, use);
}

bool FastModel::restrict(Domains& d, int g, const std::vector<ValueSet>& box, LaneUse* use) const {
    RowMask changed = 0;
    for (size_t h = 0; h < d.values.size(); ++h) {
        ValueSet& values = d.values[h];
        const ValueSet before = values;
        values.intersect(box[h]);
        if (values.empty()) return false;
        if (rowOf_[h] >= 0 && (values != before || static_cast<int>(h) == g)) changed |= RowMask{1} << rowOf_[h];
    }
    return changed == 0 || propagate(d, changed, use);
}

// The lanes whose bounds miss their target, once propagation has found that some do.
void FastModel::noteFailure(const Domains& d, LaneUse& use) const {
    use.pruned.resize(std::max(use.pruned.size(), static_cast<size_t>(laneCount_)), 0);
    for (size_t e = use.countFrom; e < static_cast<size_t>(laneCount_); ++e)
        use.pruned[e] += d.below[e] < 0 || d.above[e] < 0;
}

namespace {

// The hot loops, written so that the compiler turns each into byte-vector operations.
#define QUORVEL_INLINE inline __attribute__((always_inline))

// Propagation is where the time goes; on x86-64 it is built twice (see avx2_build.h), and the AVX2
// build runs where the processor has it. Picked by hand rather than by the loader, so that parts
// of it can be written for AVX2 alone: the lanes that a row may narrow, found 32 at a time, left a
// twentieth fewer instructions in all.

QUORVEL_INLINE void MinMaxOf(std::uint8_t* __restrict mn, std::uint8_t* __restrict mx, const std::uint8_t* __restrict a,
                             const std::uint8_t* __restrict b, size_t lanes) {
    for (size_t e = 0; e < lanes; ++e) {
        mn[e] = a[e] < b[e] ? a[e] : b[e];
        mx[e] = a[e] > b[e] ? a[e] : b[e];
    }
}

QUORVEL_INLINE void MinMaxInto(std::uint8_t* __restrict mn, std::uint8_t* __restrict mx,
                               const std::uint8_t* __restrict t, size_t lanes) {
    for (size_t e = 0; e < lanes; ++e) {
        mn[e] = t[e] < mn[e] ? t[e] : mn[e];
        mx[e] = t[e] > mx[e] ? t[e] : mx[e];
    }
}

// Moves a row's extremes from where they were to new ones in the node's own store, the room on
// either side of each target with them, and the slack of each lane: the room on the nearer side,
// capped to a byte (no term is wider). False when a target is out of reach.
QUORVEL_INLINE bool MoveExtremes(std::int16_t* __restrict below, std::int16_t* __restrict above,
                                 const std::uint8_t* fromLow, const std::uint8_t* fromHigh, std::uint8_t* lo,
                                 std::uint8_t* hi, const std::uint8_t* __restrict mn, const std::uint8_t* __restrict mx,
                                 std::uint8_t* __restrict slack, size_t lanes) {
    std::int16_t worst = 0;
    for (size_t e = 0; e < lanes; ++e) {
        const auto under = static_cast<std::int16_t>(below[e] - (mn[e] - fromLow[e]));
        const auto over = static_cast<std::int16_t>(above[e] + (mx[e] - fromHigh[e]));
        below[e] = under;
        above[e] = over;
        lo[e] = mn[e];
        hi[e] = mx[e];
        std::int16_t room = under < over ? under : over;
        worst = room < worst ? room : worst;
        room = room < 0 ? 0 : room;
        slack[e] = static_cast<std::uint8_t>(room > 255 ? 255 : room);
    }
    return worst >= 0;
}

// Marks, one bit per lane, where a row's terms spread wider than the lane's slack: only there can
// a value of the row be out of reach, and those are a handful of the lanes. Returns whether there
// is any.
QUORVEL_INLINE bool WiderLanes(std::uint64_t* __restrict wide, const std::uint8_t* __restrict lo,
                               const std::uint8_t* __restrict hi, const std::uint8_t* __restrict slack,
                               size_t lanes) {
    std::uint64_t any = 0;
    for (size_t block = 0; block < lanes; block += 64) {
        std::uint64_t bits = 0;
#if defined(__SSE2__)
        // Lanes come in whole blocks of 32, so in whole vectors of 16.
        for (size_t e = 0; e < 64 && block + e < lanes; e += 16) {
            const auto load = [&](const std::uint8_t* p) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + block + e));
            };
            const __m128i over = _mm_subs_epu8(_mm_sub_epi8(load(hi), load(lo)), load(slack));
            const auto within = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())));
            bits |= static_cast<std::uint64_t>(~within & 0xFFFFu) << e;
        }
#else
        for (size_t e = 0; e < 64 && block + e < lanes; ++e) {
            const auto spread = static_cast<std::uint8_t>(hi[block + e] - lo[block + e]);
            bits |= static_cast<std::uint64_t>(spread > slack[block + e]) << e;
        }
#endif
        wide[block / 64] = bits;
        any |= bits;
    }
    return any != 0;
}

#if QUORVEL_AVX2_BUILD
// The same, 32 lanes at a time.
QUORVEL_AVX2 inline bool WiderLanesAvx2(std::uint64_t* __restrict wide, const std::uint8_t* __restrict lo,
                                        const std::uint8_t* __restrict hi, const std::uint8_t* __restrict slack,
                                        size_t lanes) {
    std::uint64_t any = 0;
    for (size_t block = 0; block < lanes; block += 64) {
        std::uint64_t bits = 0;
        for (size_t e = 0; e < 64 && block + e < lanes; e += 32) {
            const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hi + block + e));
            const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lo + block + e));
            const __m256i room = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(slack + block + e));
            const __m256i over = _mm256_subs_epu8(_mm256_sub_epi8(high, low), room);
            const auto within = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(over, _mm256_setzero_si256())));
            bits |= static_cast<std::uint64_t>(~within) << e;
        }
        wide[block / 64] = bits;
        any |= bits;
    }
    return any != 0;
}
#endif

}  // namespace

// Every row's extremes and the lane sums from the values alone, in this model's layout.
void FastModel::summariseAll(Domains& d) const {
    const size_t rows = rows_.size();
    const size_t lanes = static_cast<size_t>(stride_);
    d.layOut(rows, lanes, Bias);
    d.below = target_;
    d.above.assign(lanes, 0);
    for (size_t e = 0; e < lanes; ++e) d.above[e] = static_cast<std::int16_t>(-target_[e]);
    std::int16_t* __restrict const below = d.below.data();
    std::int16_t* __restrict const above = d.above.data();
    for (size_t row = 0; row < rows; ++row) {
        // The lows and the highs of a row lie side by side in one store and never overlap.
        std::uint8_t* __restrict const lo = d.ownRow(row);
        std::uint8_t* __restrict const hi = lo + lanes;
        bool first = true;
        d.values[static_cast<size_t>(rows_[row])].forEach([&](int v) {
            const std::uint8_t* const t = term(static_cast<int>(row), v);
            if (first) {
                std::memcpy(lo, t, lanes);
                std::memcpy(hi, t, lanes);
                first = false;
            } else {
                MinMaxInto(lo, hi, t, lanes);
            }
        });
        for (size_t e = 0; e < lanes; ++e) {
            below[e] = static_cast<std::int16_t>(below[e] - lo[e]);
            above[e] = static_cast<std::int16_t>(above[e] + hi[e]);
        }
    }
}

QUORVEL_INLINE bool FastModel::summarise(Domains& d, int row, std::uint8_t* slack) const {
    const size_t lanes = static_cast<size_t>(stride_);
    const auto at = static_cast<size_t>(row);
    const std::uint8_t* const fromLow = d.low(at);
    const std::uint8_t* const fromHigh = d.high(at);
    std::uint8_t* const lo = d.ownRow(at);
    std::uint8_t* const hi = lo + lanes;
    d.settleRow(at);
    ValueSet rest = d.values[static_cast<size_t>(rows_[static_cast<size_t>(row)])];
    const auto takeLowest = [&rest] {
        const int v = rest.lowest();
        rest.bits[static_cast<size_t>(v >> 6)] &= rest.bits[static_cast<size_t>(v >> 6)] - 1;
        return v;
    };
    const std::uint8_t* first = term(row, takeLowest());
    if (rest.empty()) {  // most often: the value just assigned
        return MoveExtremes(d.below.data(), d.above.data(), fromLow, fromHigh, lo, hi, first, first, slack, lanes);
    }
    alignas(64) std::uint8_t mn[MaxStride], mx[MaxStride];
    MinMaxOf(mn, mx, first, term(row, takeLowest()), lanes);
    rest.forEach([&](int v) { MinMaxInto(mn, mx, term(row, v), lanes); });
    return MoveExtremes(d.below.data(), d.above.data(), fromLow, fromHigh, lo, hi, mn, mx, slack, lanes);
}

#if QUORVEL_AVX2_BUILD
namespace {

QUORVEL_AVX2 inline __m256i Load32(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

// The 16 bytes of one half of a vector as 16-bit numbers.
QUORVEL_AVX2 inline __m256i WidenLow(__m256i bytes) {
    return _mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes));
}
QUORVEL_AVX2 inline __m256i WidenHigh(__m256i bytes) {
    return _mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1));
}

// MoveExtremes for the 32 lanes from e, the new extremes in registers. They may move either way: a
// node's share can hold values that propagation had since taken from the node. `Inwards` when the
// row's values were narrowed from those its extremes were gathered from, as they are within the
// fixpoint: each extreme then moves inwards by what a byte holds, and the byte differences are
// widened rather than both extremes.
template <bool Inwards>
QUORVEL_AVX2 inline void MoveExtremes32(std::int16_t* __restrict below, std::int16_t* __restrict above,
                                        const std::uint8_t* fromLow, const std::uint8_t* fromHigh, std::uint8_t* lo,
                                        std::uint8_t* hi, __m256i mn, __m256i mx, std::uint8_t* __restrict slack, size_t e,
                                        __m256i& worst) {
    const __m256i oldLow = Load32(fromLow + e);
    const __m256i oldHigh = Load32(fromHigh + e);
#ifndef NDEBUG
    if constexpr (Inwards) {
        const __m256i inside = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(mn, oldLow), mn),
                                                _mm256_cmpeq_epi8(_mm256_min_epu8(mx, oldHigh), mx));
        assert(_mm256_movemask_epi8(inside) == -1 && "extremes moved outwards");
    }
#endif
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo + e), mn);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi + e), mx);
    __m256i room[2];
    const __m256i rise8 = _mm256_sub_epi8(mn, oldLow), fall8 = _mm256_sub_epi8(oldHigh, mx);
    for (int half = 0; half < 2; ++half) {
        __m256i rise, fall;
        if constexpr (Inwards) {
            rise = half == 0 ? WidenLow(rise8) : WidenHigh(rise8);
            fall = half == 0 ? WidenLow(fall8) : WidenHigh(fall8);
        } else {
            rise = half == 0 ? _mm256_sub_epi16(WidenLow(mn), WidenLow(oldLow))
                             : _mm256_sub_epi16(WidenHigh(mn), WidenHigh(oldLow));
            fall = half == 0 ? _mm256_sub_epi16(WidenLow(oldHigh), WidenLow(mx))
                             : _mm256_sub_epi16(WidenHigh(oldHigh), WidenHigh(mx));
        }
        std::int16_t* underAt = below + e + 16 * static_cast<size_t>(half);
        std::int16_t* overAt = above + e + 16 * static_cast<size_t>(half);
        const __m256i under = _mm256_sub_epi16(Load32(underAt), rise);
        const __m256i over = _mm256_sub_epi16(Load32(overAt), fall);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(underAt), under);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(overAt), over);
        room[half] = _mm256_min_epi16(under, over);
        // Moved inwards, no room can fall below 0 (see summariseAvx2): only a debug build checks.
#ifdef NDEBUG
        if constexpr (!Inwards)
#endif
            worst = _mm256_min_epi16(worst, room[half]);
    }
    // Packing saturates to 0..255 as the slack is capped, but works within 128-bit halves.
    const __m256i packed = _mm256_packus_epi16(room[0], room[1]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(slack + e), _mm256_permute4x64_epi64(packed, 0xD8));
}

// MoveExtremes32 within a fixpoint that began with every room within a byte (see settle): the
// extremes move inwards there, so the rooms only shrink, and never below 0, and bytes hold them
// exactly, for less than half the work of 16-bit rooms.
QUORVEL_AVX2 inline void MoveExtremesInBytes32(std::uint8_t* __restrict below, std::uint8_t* __restrict above,
                                               const std::uint8_t* fromLow, const std::uint8_t* fromHigh, std::uint8_t* lo,
                                               std::uint8_t* hi, __m256i mn, __m256i mx, std::uint8_t* __restrict slack, size_t e) {
    const __m256i rise = _mm256_sub_epi8(mn, Load32(fromLow + e)), fall = _mm256_sub_epi8(Load32(fromHigh + e), mx);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo + e), mn);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi + e), mx);
    const __m256i roomBelow = Load32(below + e), roomAbove = Load32(above + e);
    assert(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(rise, roomBelow), roomBelow),
                                                 _mm256_cmpeq_epi8(_mm256_max_epu8(fall, roomAbove), roomAbove))) == -1 &&
           "a room fell below 0");
    const __m256i under = _mm256_sub_epi8(roomBelow, rise), over = _mm256_sub_epi8(roomAbove, fall);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(below + e), under);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(above + e), over);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(slack + e), _mm256_min_epu8(under, over));
}

// Whether every room of the node fits a byte, and if so, the rooms as bytes.
QUORVEL_AVX2 inline bool RoomsInBytes(const std::int16_t* below, const std::int16_t* above, std::uint8_t* belowBytes,
                                      std::uint8_t* aboveBytes, size_t lanes) {
    const __m256i most = _mm256_set1_epi16(255);
    __m256i over = _mm256_setzero_si256();
    for (size_t e = 0; e < lanes; e += 16)
        over = _mm256_or_si256(over, _mm256_or_si256(_mm256_cmpgt_epi16(Load32(below + e), most),
                                                     _mm256_cmpgt_epi16(Load32(above + e), most)));
    if (!_mm256_testz_si256(over, over)) return false;
    // Packing works within 128-bit halves.
    for (size_t e = 0; e < lanes; e += 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(belowBytes + e),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(Load32(below + e), Load32(below + e + 16)), 0xD8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(aboveBytes + e),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(Load32(above + e), Load32(above + e + 16)), 0xD8));
    }
    return true;
}

QUORVEL_AVX2 inline void RoomsFromBytes(std::int16_t* below, std::int16_t* above, const std::uint8_t* belowBytes,
                                        const std::uint8_t* aboveBytes, size_t lanes) {
    for (size_t e = 0; e < lanes; e += 32) {
        const __m256i b = Load32(belowBytes + e), a = Load32(aboveBytes + e);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(below + e), WidenLow(b));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(below + e + 16), WidenHigh(b));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(above + e), WidenLow(a));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(above + e + 16), WidenHigh(a));
    }
}

}  // namespace

// summarise, with a row's extremes gathered in registers, 128 lanes at a time. The values are
// walked bit by bit in each block (not by forEach: a lambda would not be built for AVX2).
// `FixedLanes` is the model's stride where known when built (0 where not; see settle).
// `InBytes` (moving inwards only): the rooms are those in `belowBytes` and `aboveBytes`.
template <bool Inwards, bool InBytes, size_t FixedLanes>
QUORVEL_AVX2 inline bool FastModel::summariseAvx2(Domains& d, int row, std::uint8_t* slack, std::uint8_t* belowBytes,
                                                  std::uint8_t* aboveBytes, const ValueSet* given) const {
    static_assert(Inwards || !InBytes);
    const size_t lanes = FixedLanes != 0 ? FixedLanes : static_cast<size_t>(stride_);
    const auto at = static_cast<size_t>(row);
    const std::uint8_t* const fromLow = d.low(at);
    const std::uint8_t* const fromHigh = fromLow + lanes;
    std::uint8_t* const lo = d.ownRow(at);
    std::uint8_t* const hi = lo + lanes;
    d.settleRow(at);
    // Within the fixpoint the filter hands over the values it left (`given`), in registers: a load
    // of the words it has just stored would wait for those stores to reach the cache. Read from
    // the set, the words are read one at a time, as a load of both at once is not served from two
    // stores still waiting to be written. Timed in turn on one core, reading them so took the 28-
    // and 24-blank templates with letters asked for twice to 0.91 and 0.88 of the time by their
    // quickest runs (0.95 and 0.91 by the pairs' median); the search is the same.
    const ValueSet& values = given != nullptr ? *given : d.values[static_cast<size_t>(rows_[static_cast<size_t>(row)])];
    std::uint64_t lowWord = values.bits[0], highWord = values.bits[1];
    const std::uint8_t* const terms = term(row, 0);
    const std::uint8_t* first;
    if (lowWord != 0) {
        first = terms + static_cast<size_t>(std::countr_zero(lowWord)) * lanes;
        lowWord &= lowWord - 1;  // the values after the first
    } else {
        first = terms + (64 + static_cast<size_t>(std::countr_zero(highWord))) * lanes;
        highWord &= highWord - 1;
    }
    __m256i worst = _mm256_setzero_si256();
    size_t e = 0;
    for (; e + 128 <= lanes; e += 128) {
        __m256i mn0 = Load32(first + e), mn1 = Load32(first + e + 32), mn2 = Load32(first + e + 64),
                mn3 = Load32(first + e + 96);
        __m256i mx0 = mn0, mx1 = mn1, mx2 = mn2, mx3 = mn3;
        for (size_t w = 0; w < 2; ++w) {
            for (std::uint64_t bits = w == 0 ? lowWord : highWord; bits; bits &= bits - 1) {
                const std::uint8_t* t = terms + (64 * w + static_cast<size_t>(std::countr_zero(bits))) * lanes + e;
                const __m256i t0 = Load32(t), t1 = Load32(t + 32), t2 = Load32(t + 64), t3 = Load32(t + 96);
                mn0 = _mm256_min_epu8(mn0, t0);
                mx0 = _mm256_max_epu8(mx0, t0);
                mn1 = _mm256_min_epu8(mn1, t1);
                mx1 = _mm256_max_epu8(mx1, t1);
                mn2 = _mm256_min_epu8(mn2, t2);
                mx2 = _mm256_max_epu8(mx2, t2);
                mn3 = _mm256_min_epu8(mn3, t3);
                mx3 = _mm256_max_epu8(mx3, t3);
            }
        }
        if constexpr (InBytes) {
            MoveExtremesInBytes32(belowBytes, aboveBytes, fromLow, fromHigh, lo, hi, mn0, mx0, slack, e);
            MoveExtremesInBytes32(belowBytes, aboveBytes, fromLow, fromHigh, lo, hi, mn1, mx1, slack, e + 32);
            MoveExtremesInBytes32(belowBytes, aboveBytes, fromLow, fromHigh, lo, hi, mn2, mx2, slack, e + 64);
            MoveExtremesInBytes32(belowBytes, aboveBytes, fromLow, fromHigh, lo, hi, mn3, mx3, slack, e + 96);
        } else {
            MoveExtremes32<Inwards>(d.below.data(), d.above.data(), fromLow, fromHigh, lo, hi, mn0, mx0, slack, e, worst);
            MoveExtremes32<Inwards>(d.below.data(), d.above.data(), fromLow, fromHigh, lo, hi, mn1, mx1, slack, e + 32, worst);
            MoveExtremes32<Inwards>(d.below.data(), d.above.data(), fromLow, fromHigh, lo, hi, mn2, mx2, slack, e + 64, worst);
            MoveExtremes32<Inwards>(d.below.data(), d.above.data(), fromLow, fromHigh, lo, hi, mn3, mx3, slack, e + 96, worst);
        }
    }
    for (; e < lanes; e += 32) {
        __m256i mn = Load32(first + e), mx = mn;
        for (size_t w = 0; w < 2; ++w) {
            for (std::uint64_t bits = w == 0 ? lowWord : highWord; bits; bits &= bits - 1) {
                const __m256i t = Load32(terms + (64 * w + static_cast<size_t>(std::countr_zero(bits))) * lanes + e);
                mn = _mm256_min_epu8(mn, t);
                mx = _mm256_max_epu8(mx, t);
            }
        }
        if constexpr (InBytes)
            MoveExtremesInBytes32(belowBytes, aboveBytes, fromLow, fromHigh, lo, hi, mn, mx, slack, e);
        else
            MoveExtremes32<Inwards>(d.below.data(), d.above.data(), fromLow, fromHigh, lo, hi, mn, mx, slack, e, worst);
    }
    // Reachable when no lane's room is below 0: no sign bit set. Moved inwards after the filter,
    // no room can fall below 0: a kept value's term lies within its lane's bounds, or the row
    // spreads no wider than the lane's slack there, so no extreme moves further than the room.
    assert(_mm256_movemask_epi8(worst) == 0 || !Inwards);
    return Inwards || _mm256_movemask_epi8(worst) == 0;
}
#endif

namespace {

// The values of the window of 32 at `column` whose terms lie from floor to ceiling: where the
// floor is above the ceiling, none. With floor <= ceiling, max(term, floor) == min(term, ceiling)
// says floor <= term <= ceiling in one compare.
QUORVEL_INLINE std::uint32_t WithinBounds(const std::uint8_t* column, int ceiling, int floor) {
    std::uint32_t within = 0;
#if defined(__SSE2__)
    const __m128i up = _mm_set1_epi8(static_cast<char>(ceiling)), down = _mm_set1_epi8(static_cast<char>(floor));
    for (int half = 0; half < 2; ++half) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + 16 * half));
        const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(x, down), _mm_min_epu8(x, up))));
        within |= bits << (16 * half);
    }
#else
    for (int i = 0; i < 32; ++i) within |= static_cast<std::uint32_t>(column[i] >= floor && column[i] <= ceiling) << i;
#endif
    return within;
}

#if QUORVEL_AVX2_BUILD
QUORVEL_AVX2 inline std::uint32_t WithinBoundsAvx2(const std::uint8_t* column, int ceiling, int floor) {
    const __m256i up = _mm256_set1_epi8(static_cast<char>(ceiling)), down = _mm256_set1_epi8(static_cast<char>(floor));
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(x, down), _mm256_min_epu8(x, up))));
}
#endif

}  // namespace

// Whether two sets of windows differ: for four windows, a compare of arrays was a call to compare
// memory.
template <size_t Windows>
QUORVEL_INLINE bool Differ(const std::array<std::uint32_t, Windows>& a, const std::array<std::uint32_t, Windows>& b) {
    std::uint32_t apart = 0;
    for (size_t k = 0; k < Windows; ++k) apart |= a[k] ^ b[k];
    return apart != 0;
}

// filter's bounds, lane by lane: a kept value's term must leave the other terms, at their
// extremes, able to reach the lane's target: floor <= term <= ceiling. With every room at least 0
// the ceiling is at least the row's smallest term and the floor at most its largest, and the
// ceiling never below the floor. The row's values are taken in `Windows` windows of 32 from
// `lowest`, a multiple of 32 (one holds them all but near the top of the search), `windows` of
// them in use.
template <bool Counting, bool Avx2, size_t Windows, size_t FixedLanes, class Room>
QUORVEL_INLINE bool FastModel::narrowWindows(Domains& d, int row, const std::uint64_t* wideLanes, const std::uint64_t* countedLanes,
                                             LaneUse* use, int lowest, int windows, const Room* __restrict below,
                                             const Room* __restrict above, ValueSet& left) const {
    const size_t lanes = FixedLanes != 0 ? FixedLanes : static_cast<size_t>(stride_);
    const std::uint8_t* __restrict lo = d.low(static_cast<size_t>(row));
    const std::uint8_t* __restrict hi = lo + lanes;
    const auto builtLanes = static_cast<size_t>(learnedFirst_), learnedLanes = static_cast<size_t>(learnedCount_);
    const std::uint8_t* const built = columns_->data() + ColumnAt(static_cast<size_t>(row), 0, lowest, builtLanes);
    const std::uint8_t* const learned = learnedColumns_.data() + ColumnAt(static_cast<size_t>(row), 0, lowest, learnedLanes);
    ValueSet& values = d.values[static_cast<size_t>(rows_[static_cast<size_t>(row)])];
    const std::array<const std::uint8_t*, 2> columnsOf{built, learned};
    const std::array<size_t, 2> firstOf{0, builtLanes}, nextOf{builtLanes * Window, learnedLanes * Window};
    std::array<std::uint32_t, Windows> kept{};
    for (int k = 0; k < windows; ++k) kept[static_cast<size_t>(k)] = values.alignedWindow(lowest + 32 * k);
    const std::array<std::uint32_t, Windows> start = kept;
    const auto narrow = [&](size_t e) __attribute__((always_inline)) {
        const int ceiling = std::min<int>(lo[e] + below[e], 255);
        const int floor = std::max<int>(hi[e] - above[e], 0);
        // Picked by an index rather than by a branch: whether a wide lane is a learned one
        // follows no pattern that the processor could foresee.
        const auto isLearned = static_cast<size_t>(static_cast<int>(e) >= learnedFirst_);
        const std::uint8_t* const from = columnsOf[isLearned] + (e - firstOf[isLearned]) * Window;
        const size_t next = nextOf[isLearned];  // to the next window
        for (int k = 0; k < windows; ++k) {
#if QUORVEL_AVX2_BUILD
            if constexpr (Avx2) {
                kept[static_cast<size_t>(k)] &= WithinBoundsAvx2(from + next * static_cast<size_t>(k), ceiling, floor);
                continue;
            }
#endif
            kept[static_cast<size_t>(k)] &= WithinBounds(from + next * static_cast<size_t>(k), ceiling, floor);
        }
    };
    // The lanes counted are the last ones, so one pass in order looks at the others of a block
    // first, as two passes would; adding nothing for those saves the second loop's end, which is
    // seldom foreseen.
    const auto visit = [&](size_t e) __attribute__((always_inline)) {
        if constexpr (Counting) {
            const std::array<std::uint32_t, Windows> before = kept;
            narrow(e);
            use->pruned[e] += static_cast<std::uint32_t>(Differ(kept, before)) & static_cast<std::uint32_t>(countedLanes[e / 64] >> (e % 64));
        } else {
            narrow(e);
        }
    };
    for (size_t w = 0; w * 64 < lanes; ++w)
        for (std::uint64_t b = wideLanes[w]; b; b &= b - 1) visit(w * 64 + static_cast<size_t>(std::countr_zero(b)));
    if (!Differ(kept, start)) return false;
    // Handed on in registers as well: a load of the words just stored would wait for the stores.
    ValueSet now = values;
    for (int k = 0; k < windows; ++k)
        now.removeAlignedWindow(lowest + 32 * k, start[static_cast<size_t>(k)] & ~kept[static_cast<size_t>(k)]);
    values = now;
    left = now;
    return true;
}

// A lane where the row spreads no wider than the slack keeps every value, so only the wide lanes
// are looked at.
template <bool Counting, bool Avx2, size_t FixedLanes, class Room>
QUORVEL_INLINE bool FastModel::filter(Domains& d, int row, const std::uint64_t* wideLanes,
                                      const std::uint64_t* countedLanes, LaneUse* use, const Room* below,
                                      const Room* above, ValueSet& left) const {
    const ValueSet& values = d.values[static_cast<size_t>(rows_[static_cast<size_t>(row)])];
    const int lowest = values.lowest() & ~31;  // the window that holds it (see ColumnAt)
    const int windows = (values.highest() >> 5) - (lowest >> 5) + 1;
    if (windows == 1)
        return narrowWindows<Counting, Avx2, 1, FixedLanes>(d, row, wideLanes, countedLanes, use, lowest, 1, below, above, left);
    return narrowWindows<Counting, Avx2, 4, FixedLanes>(d, row, wideLanes, countedLanes, use, lowest, windows, below, above,
                                                        left);
}

int FastModel::termSpread(const Domains& d, int g) const {
    const int row = rowOf_[static_cast<size_t>(g)];
    return row < 0 ? 0 : spreadOfRow(d, row);
}

QUORVEL_INLINE int FastModel::spreadOfRow(const Domains& d, int row) const {
    const std::uint8_t* lo = d.low(static_cast<size_t>(row));
    const std::uint8_t* hi = d.high(static_cast<size_t>(row));
    const auto count = static_cast<size_t>(countLanes_);
    int spread = 0;
#if defined(__SSE2__)
    // Each high is at least its low, so the sums of absolute differences are the spreads, 16 lanes
    // at a time; the lanes past the first are masked off in the last 16, which the row holds.
    alignas(16) static constexpr std::uint8_t Ones[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (size_t e = 0; e < count; e += 16) {
        const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Ones + 16 - std::min<size_t>(16, count - e)));
        const __m128i high = _mm_and_si128(keep, _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi + e)));
        const __m128i low = _mm_and_si128(keep, _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo + e)));
        const __m128i sums = _mm_sad_epu8(high, low);
        spread += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
#else
    for (size_t e = 0; e < count; ++e) spread += hi[e] - lo[e];
#endif
    return spread;
}

QUORVEL_INLINE void FastModel::fillChoiceFigures(const Domains& d, ChoiceFigures& out) const {
    for (int g = 0; g < variableCount_; ++g) {
        const ValueSet& values = d.values[static_cast<size_t>(g)];
        const int count = values.several() ? values.size() : 0;
        out.values[static_cast<size_t>(g)] = count;
        const int row = rowOf_[static_cast<size_t>(g)];
        out.spread[static_cast<size_t>(g)] = count > 1 && row >= 0 ? spreadOfRow(d, row) : 0;
    }
}

void FastModel::choiceFigures(const Domains& d, ChoiceFigures& out) const {
#if QUORVEL_AVX2_BUILD
    if (ProcessorHasAvx2()) return choiceFiguresAvx2(d, out);
#endif
    fillChoiceFigures(d, out);
}

#if QUORVEL_AVX2_BUILD
// The same, with each row's spread taken 32 lanes at a time: the branching asks for it at every
// node, and the lanes of the equations and the identities fill one vector or two.
QUORVEL_AVX2 void FastModel::choiceFiguresAvx2(const Domains& d, ChoiceFigures& out) const {
    // 32 lanes kept, then 32 masked off: a load from Ones + 32 - n keeps the first n.
    alignas(32) static constexpr std::array<std::uint8_t, 64> Ones = [] {
        std::array<std::uint8_t, 64> ones{};
        for (size_t i = 0; i < 32; ++i) ones[i] = 0xFF;
        return ones;
    }();
    const auto count = static_cast<size_t>(countLanes_);
    for (int g = 0; g < variableCount_; ++g) {
        const int size = d.values[static_cast<size_t>(g)].size();
        out.values[static_cast<size_t>(g)] = size > 1 ? size : 0;
        const int row = rowOf_[static_cast<size_t>(g)];
        int spread = 0;
        if (size > 1 && row >= 0) {
            // Each high is at least its low, so the sums of absolute differences are the spreads.
            const std::uint8_t* lo = d.low(static_cast<size_t>(row));
            const std::uint8_t* hi = d.high(static_cast<size_t>(row));
            __m256i sums = _mm256_setzero_si256();
            for (size_t e = 0; e < count; e += 32) {
                const __m256i keep = Load32(Ones.data() + 32 - std::min<size_t>(32, count - e));
                sums = _mm256_add_epi64(sums, _mm256_sad_epu8(_mm256_and_si256(keep, Load32(hi + e)),
                                                              _mm256_and_si256(keep, Load32(lo + e))));
            }
            const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
            spread = static_cast<int>(_mm_cvtsi128_si64(half) + _mm_extract_epi64(half, 1));
        }
        out.spread[static_cast<size_t>(g)] = spread;
    }
}
#endif

// Each lane says: the sum of the terms is the target. With every term between its low and its
// high, the room on either side (the slack) bounds how far a term may move from its extreme.
// A row whose values narrow has its extremes and the sums moved at once, so the rows after it
// already see the tighter bounds; the fixpoint is the same as when every row is filtered against
// one pass's bounds, in about a sixth less time. It is reached when every row with a choice has
// been looked at since the last change.
// `FixedLanes` is the stride when it is known as the loops are built (0: read from the model).
// Nearly every node of a long search runs on a model cut to one vector block of 128 lanes, and
// loops of a known length lose their counting and their ends. Counted in instructions on one
// core, that and the inward moves of MoveExtremes32 took the 28-blank template with letters asked
// for twice to 0.86 of what it took and the repeated-letter kind to 0.89 (the inward moves alone:
// 0.98); the search is the same.
template <bool Avx2, size_t FixedLanes>
QUORVEL_INLINE bool FastModel::settle(Domains& d, RowMask changed, LaneUse* use) const {
    const size_t lanes = FixedLanes != 0 ? FixedLanes : static_cast<size_t>(stride_);
    alignas(64) std::uint8_t slack[MaxStride];
    std::uint64_t wide[MaxStride / 64];
    // Only the last row's slack counts every row's extremes.
    bool reachable = true;
    // Every room is within a byte when the fixpoint begins in nearly every propagation of a long
    // search (all but 0.6 % on the slowest template we have), and the fixpoint then keeps the
    // rooms in bytes (see MoveExtremesInBytes32). Counted on one core, the templates of 28 blanks
    // with letters asked for twice take 0.93 to 0.94 of the instructions; the search is the same.
    alignas(32) std::uint8_t belowBytes[MaxStride], aboveBytes[MaxStride];
    // The rows narrowed by the caller may have had values back since they were last gathered
    // (see MoveExtremes32); those narrowed here have not.
    const auto summariseRow = [&](int row, [[maybe_unused]] auto inwards, [[maybe_unused]] auto inBytes,
                                  [[maybe_unused]] const ValueSet* given) {
#if QUORVEL_AVX2_BUILD
        if constexpr (Avx2)
            return summariseAvx2<decltype(inwards)::value, decltype(inBytes)::value, FixedLanes>(d, row, slack, belowBytes,
                                                                                                 aboveBytes, given);
#endif
        return summarise(d, row, slack);
    };
    if (changed == 0) return true;  // settled already; the slack comes from the rows summarised here
    for (RowMask c = changed; c; c &= c - 1) reachable = summariseRow(std::countr_zero(c), std::false_type{}, std::false_type{}, nullptr);
    std::uint64_t counted[MaxStride / 64];  // one bit per lane counted in use
    if (use != nullptr) {
        use->pruned.resize(std::max(use->pruned.size(), static_cast<size_t>(laneCount_)), 0);
        const std::uint64_t all = ~std::uint64_t{0};
        for (size_t w = 0, first = 0; first < lanes; ++w, first += 64) {
            const size_t from = use->countFrom;
            counted[w] = from <= first ? all : from >= first + 64 ? 0 : all << (from - first);
        }
    }
    if (!reachable) {
        if (use != nullptr) noteFailure(d, *use);
        return false;
    }
    const int rows = static_cast<int>(rows_.size());
    // Only the rows with a choice are looked at (a single value has no spread: the slack alone
    // judges it), taken from a mask rather than by testing each row's size at every turn, a
    // branch that the processor often failed to foresee. A row leaves the mask when it narrows to
    // one value. The mask comes with the domains, and only the rows the caller narrowed can have
    // left it since: counting every row's values at every propagation took a fortieth of the
    // search's instructions.
    const RowMask everyRow = rows >= std::numeric_limits<RowMask>::digits ? ~RowMask{0} : (RowMask{1} << rows) - 1u;
    RowMask open = d.open & ~changed & everyRow;
    for (RowMask c = changed; c; c &= c - 1) {
        const int row = std::countr_zero(c);
        open |= static_cast<RowMask>(d.values[static_cast<size_t>(rows_[static_cast<size_t>(row)])].several()) << row;
    }
    int openRows = std::popcount(open);
    // A row just narrowed is settled against the others' bounds, which its own move leaves as they
    // were: the count of rows looked at since a change starts at one (at none when it has left).
    const auto fixpoint = [&](auto inBytes) __attribute__((always_inline)) {
        const auto* const below = [&] {
            if constexpr (decltype(inBytes)::value) return static_cast<const std::uint8_t*>(belowBytes);
            else return static_cast<const std::int16_t*>(d.below.data());
        }();
        const auto* const above = [&] {
            if constexpr (decltype(inBytes)::value) return static_cast<const std::uint8_t*>(aboveBytes);
            else return static_cast<const std::int16_t*>(d.above.data());
        }();
        for (int next = 0, unchanged = 0; unchanged < openRows;) {
            const std::uint64_t after = static_cast<std::uint64_t>(open) >> next << next;
            const int row = std::countr_zero(after != 0 ? after : static_cast<std::uint64_t>(open));
            next = row + 1;
            ++unchanged;
            const std::uint8_t* const lo = d.low(static_cast<size_t>(row));
#if QUORVEL_AVX2_BUILD
            if constexpr (Avx2) {
                if (!WiderLanesAvx2(wide, lo, lo + lanes, slack, lanes)) continue;
            } else
#endif
            if (!WiderLanes(wide, lo, lo + lanes, slack, lanes)) continue;
            ValueSet left;
            if (use == nullptr ? !filter<false, Avx2, FixedLanes>(d, row, wide, nullptr, nullptr, below, above, left)
                               : !filter<true, Avx2, FixedLanes>(d, row, wide, counted, use, below, above, left))
                continue;
            if (left.empty()) return false;
            if (!summariseRow(row, std::true_type{}, inBytes, &left)) {
                if (use != nullptr) noteFailure(d, *use);
                return false;
            }
            unchanged = 1;
            if (!left.several()) {
                open &= ~(RowMask{1} << row);
                --openRows;
                unchanged = 0;
            }
        }
        return true;
    };
#if QUORVEL_AVX2_BUILD
    if constexpr (Avx2) {
        if (RoomsInBytes(d.below.data(), d.above.data(), belowBytes, aboveBytes, lanes)) {
            const bool settled = fixpoint(std::true_type{});
            // On every way out, so that the node's rooms always agree with its rows' extremes.
            RoomsFromBytes(d.below.data(), d.above.data(), belowBytes, aboveBytes, lanes);
            if (!settled) return false;
            d.open = open;
            return true;
        }
    }
#endif
    if (!fixpoint(std::false_type{})) return false;
    d.open = open;
    return true;
}

bool FastModel::propagate(Domains& d, RowMask changed, LaneUse* use) const {
#if QUORVEL_AVX2_BUILD
    if (ProcessorHasAvx2()) return propagateAvx2(d, changed, use);
#endif
    return settle<false, 0>(d, changed, use);
}

#if QUORVEL_AVX2_BUILD
// Built as one function, all it calls inlined: with the gathering of a row's extremes built for
// rooms of both widths, the compiler had stopped inlining it, and the calls took a fiftieth more
// instructions on the slowest template of 28 blanks.
QUORVEL_AVX2 __attribute__((flatten)) bool FastModel::propagateAvx2(Domains& d, RowMask changed, LaneUse* use) const {
    if (stride_ == 128) return settle<true, 128>(d, changed, use);
    return settle<true, 0>(d, changed, use);
}
#endif

}  // namespace quorvel
