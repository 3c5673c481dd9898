// Learned lanes: sums of the equations found where a node's own bounds do not see that it is empty.
#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "fast_model.h"
#include "avx2_build.h"

namespace quorvel {

namespace {

// Frank-Wolfe steps towards the target before giving up. Measured on the 22- to 28-blank
// templates with letters asked for twice and on 18 templates of the other kinds, one core: 10 or
// 40 steps took 2 to 10 % longer in all.
constexpr int SeparationSteps = 20;

// A separating direction is rounded to whole weights of at most this size. Of two and three, three
// finds nearly twice the sums on the 24- and 28-blank templates with letters asked for twice, but
// its sums of weights up to 3 spread their rows wider and bound less well than the lanes they
// replace. Counted in instructions on 15 templates of every kind, one core: two took 0.85 to 1.07
// times as many, 0.97 by their geometric mean (estimated from the assignments and the walks on 65
// others, 0.94 and 0.96); on 15 cores, 0.91 times the assignments of the 28- to 35-blank ones, and
// in turn with three the 32- and 35-blank ones took 0.97 and 0.96 times as long. Estimated, up to
// 5 or 8 took 1.05 and 1.06 times as many, and 1 alone 1.18.
constexpr int LargestWeight = 2;
// Each weight is rounded at the halfway cut, and where that does not separate, with the cut moved
// by this much either way (fewer weights, or more, away from 0). Counted in instructions on the 15
// templates, one core: 0.90 to 1.09 times as many, 0.98 by their geometric mean and 0.95 in all,
// the 28-blank template 0.90; estimated on the 65 others, 0.96 and 0.97; on 15 cores, the 28- to
// 35-blank ones and three others made 0.95 times the assignments. Moved by 0.1 or 0.25, about 0.96
// estimated.
constexpr float RoundingShift = 0.15f;

// Each value's terms are padded to a whole number of vectors, so that the compiler turns the dot
// products into whole vectors: to 24, which holds the equations of every template (only the 17
// letters of the number words, the vowels and the consonants have one), or else to 32. Measured
// on the 22- to 28-blank templates with letters asked for twice and on the repeated-letter kind,
// one core: padding to 24 rather than 32, with the rows of one value left out of the walk, took
// 0.94 times as long.
constexpr size_t NarrowPadding = 24, WidePadding = 32;
static_assert(WidePadding >= FastModel::MaxVariables, "every equation has a place");

template <size_t Padded>
float Dot(const float* a, const float* b) {
    // Eight partial sums side by side, since the adds of one chain wait on each other: one vector
    // of AVX2, two of SSE2, with the same sums either way.
    using Eight = float __attribute__((vector_size(32)));
    static_assert(Padded % 8 == 0);
    Eight sum{};
    for (size_t i = 0; i < Padded; i += 8) {
        Eight x, y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        sum += x * y;
    }
    // ((s0 + s4) + (s1 + s5)) + ((s2 + s6) + (s3 + s7)), in vectors rather than element by element.
    using Four = float __attribute__((vector_size(16)));
    const Four halves = __builtin_shufflevector(sum, sum, 0, 1, 2, 3) + __builtin_shufflevector(sum, sum, 4, 5, 6, 7);
    const Four pairs = halves + __builtin_shufflevector(halves, halves, 1, 0, 3, 2);
    return pairs[0] + pairs[2];
}

}  // namespace

// In the space of the equations, every combination within d is a sum of one term per row, so it
// lies in the sum of the rows' hulls; the target lies outside that sum when no weighting of the
// equations can be met, and a direction that separates them is the weights of a sum whose bounds
// fail. Frank-Wolfe walks a point of the hulls' sum towards the target, each step through the
// term of each row that lies furthest in the direction of the target; the direction from the
// point to the target separates once the sum of those furthest terms falls short of the target
// along it. Such a direction rounded to small whole weights still often separates, and that is
// checked exactly.
template <size_t Padded>
inline __attribute__((always_inline)) std::optional<std::vector<int>> FastModel::separatingSum(const Domains& d, SeparationScratch& scratch) const {
    using Point = std::array<float, Padded>;
    const size_t equations = equationLanes_.size();
    const size_t rows = rows_.size();
    if (equations == 0 || rows == 0) return std::nullopt;
    // A row with one value adds the same terms wherever the point is: they move the target.
    Point point{}, target{}, fixed{};
    std::vector<size_t>& open = scratch.openRows;
    open.clear();
    for (size_t row = 0; row < rows; ++row) {
        const ValueSet& values = d.values[static_cast<size_t>(rows_[row])];
        if (values.size() != 1) {
            open.push_back(row);
            continue;
        }
        const std::int16_t* t = equationTerms(row, values.lowest());
        for (size_t i = 0; i < Padded; ++i) fixed[i] += static_cast<float>(t[i]);
    }
    std::vector<float>& terms = scratch.terms;  // [k * Padded + i]: the k-th value's terms
    std::vector<int>& rowStart = scratch.rowStart;  // per open row
    rowStart.assign(open.size() + 1, 0);
    // Sized once rather than grown value by value: 0.99 of the search's instructions.
    size_t valueCount = 0;
    for (const size_t row : open) valueCount += static_cast<size_t>(d.values[static_cast<size_t>(rows_[row])].size());
    terms.resize(valueCount * Padded);
    size_t filled = 0;
    for (size_t r = 0; r < open.size(); ++r) {
        const size_t row = open[r];
        rowStart[r] = static_cast<int>(filled / Padded);
        Point centre{};
        int count = 0;
        d.values[static_cast<size_t>(rows_[row])].forEach([&](int v) {
            const std::int16_t* t = equationTerms(row, v);
            const size_t at = filled;
            filled += Padded;
            for (size_t i = 0; i < Padded; ++i) {
                terms[at + i] = static_cast<float>(t[i]);
                centre[i] += terms[at + i];
            }
            ++count;
        });
        if (count == 0) return std::nullopt;
        for (size_t i = 0; i < equations; ++i) point[i] += centre[i] / static_cast<float>(count);
    }
    const size_t openRows = open.size();
    rowStart[openRows] = static_cast<int>(terms.size() / Padded);
    for (size_t i = 0; i < equations; ++i)
        target[i] = static_cast<float>(target_[static_cast<size_t>(equationLanes_[i])] - Bias * static_cast<int>(rows)) - fixed[i];

    // Whether whole weights y separate: the largest sum of terms within d stays below the target.
    // In floats, exactly: with weights of at most LargestWeight (3 would do), terms and targets of
    // whole numbers under 2^16, and at most 32 equations and rows, every partial sum is a whole
    // number below 2^24.
    const auto separates = [&](const std::array<int, Padded>& weights) {
        Point y{};
        for (size_t i = 0; i < equations; ++i) y[i] = static_cast<float>(weights[i]);
        const float goal = Dot<Padded>(y.data(), target.data());
        float reach = 0;
        for (size_t row = 0; row < openRows; ++row) {
            float most = -std::numeric_limits<float>::infinity();
            for (int k = rowStart[row]; k < rowStart[row + 1]; ++k)
                most = std::max(most, Dot<Padded>(y.data(), &terms[static_cast<size_t>(k) * Padded]));
            reach += most;
        }
        return reach < goal;
    };

    for (int step = 0; step < SeparationSteps; ++step) {
        Point toward{}, furthest{};
        float distance = 0;
        for (size_t i = 0; i < Padded; ++i) toward[i] = target[i] - point[i];
        for (size_t i = 0; i < equations; ++i) distance += toward[i] * toward[i];
        if (distance < 1e-4f) return std::nullopt;  // the target is within reach
        for (size_t row = 0; row < openRows; ++row) {
            const float* best = nullptr;
            float bestDot = -std::numeric_limits<float>::infinity();
            for (int k = rowStart[row]; k < rowStart[row + 1]; ++k) {
                const float* a = &terms[static_cast<size_t>(k) * Padded];
                const float dot = Dot<Padded>(toward.data(), a);
                if (dot > bestDot) {
                    bestDot = dot;
                    best = a;
                }
            }
            // Past the equations every term is 0: whole vectors, with the same sums.
            for (size_t i = 0; i < Padded; ++i) furthest[i] += best[i];
        }
        if (Dot<Padded>(toward.data(), furthest.data()) < Dot<Padded>(toward.data(), target.data()) - 1e-3f) {
            float largest = 0;
            for (size_t i = 0; i < equations; ++i) largest = std::max(largest, std::fabs(toward[i]));
            std::array<int, Padded> tried{};
            for (int scale = 1; scale <= LargestWeight; ++scale) {
                for (const float shift : {0.0f, -RoundingShift, RoundingShift}) {
                    std::array<int, Padded> y{};
                    bool any = false;
                    for (size_t i = 0; i < equations; ++i) {
                        // At least 0.35 before the cast, which therefore rounds down.
                        const float magnitude = std::fabs(toward[i]) * static_cast<float>(scale) / largest + 0.5f + shift;
                        const int w = std::min(scale, static_cast<int>(magnitude));
                        y[i] = toward[i] < 0 ? -w : w;
                        any |= w != 0;
                    }
                    if (!any || y == tried) continue;  // the same as the last one tried
                    tried = y;
                    if (!separates(y)) continue;
                    std::vector<int> weights(static_cast<size_t>(variableCount_), 0);
                    for (size_t i = 0; i < equations; ++i) weights[static_cast<size_t>(equationVariables_[i])] = y[i];
                    return weights;
                }
            }
        }
        // The step to the best point on the way to the furthest terms.
        Point way{};
        float length = 0, along = 0;
        for (size_t i = 0; i < Padded; ++i) way[i] = furthest[i] - point[i];
        for (size_t i = 0; i < equations; ++i) {
            length += way[i] * way[i];
            along += toward[i] * way[i];
        }
        if (length < 1e-9f) return std::nullopt;
        const float share = std::clamp(along / length, 0.0f, 1.0f);
        for (size_t i = 0; i < Padded; ++i) point[i] += share * way[i];
    }
    return std::nullopt;
}

#if QUORVEL_AVX2_BUILD
QUORVEL_AVX2 std::optional<std::vector<int>> FastModel::separatingSumAvx2(const Domains& d, SeparationScratch& scratch,
                                                                          bool narrow) const {
    return narrow ? separatingSum<NarrowPadding>(d, scratch) : separatingSum<WidePadding>(d, scratch);
}
#endif

std::optional<std::vector<int>> FastModel::findSeparatingSum(const Domains& d, SeparationScratch& scratch) const {
    const bool narrow = equationLanes_.size() <= NarrowPadding;
#if QUORVEL_AVX2_BUILD
    // The dot products of the walk, a whole vector at a time; the same sums as without AVX2.
    if (ProcessorHasAvx2()) return separatingSumAvx2(d, scratch, narrow);
#endif
    return narrow ? separatingSum<NarrowPadding>(d, scratch) : separatingSum<WidePadding>(d, scratch);
}

// Each row's terms are stored shifted to start at 0, the target with them: bounds do not change
// when one row's terms all move by the same amount, and a sum of many equations fits a byte only
// so.
bool FastModel::learnLane(int slot, const std::vector<int>& weights) {
    if (slot < 0 || slot >= learnedCount_) return false;
    const size_t lane = static_cast<size_t>(learnedFirst_ + slot);
    const size_t rows = rows_.size();
    std::array<std::int16_t, EquationStride> weighted{};  // per equation lane
    long long target = 0;
    for (size_t i = 0; i < equationLanes_.size(); ++i) {
        const int w = weights[static_cast<size_t>(equationVariables_[i])];
        if (w < std::numeric_limits<std::int16_t>::min() || w > std::numeric_limits<std::int16_t>::max()) return false;
        weighted[i] = static_cast<std::int16_t>(w);
        target += static_cast<long long>(w) * (target_[static_cast<size_t>(equationLanes_[i])] - Bias * static_cast<int>(rows));
    }
    // What each word adds to the sum, once for all rows: a row's term is then its slots times that,
    // less its value times its own equation's weight, rather than a sum over every equation for
    // every row and value.
    const EquationMake& make = *equationMake_;
    std::array<int, ValueCount> byWord{};
    for (size_t v = 0; v < ValueCount; ++v) {
        const std::int16_t* in = &make.inWord[v * EquationStride];
        int sum = 0;
        for (size_t i = 0; i < EquationStride; ++i) sum += static_cast<int>(weighted[i]) * static_cast<int>(in[i]);
        byWord[v] = sum;
    }
    std::vector<int> sums(rows * ValueCount);  // [row * ValueCount + v]: the sum's term
    std::vector<int> rowLow(rows);
    for (size_t row = 0; row < rows; ++row) {
        int low = std::numeric_limits<int>::max(), high = std::numeric_limits<int>::min();
        const int slots = make.slots[row];
        const int ownWeight = make.own[row] >= 0 ? weighted[static_cast<size_t>(make.own[row])] : 0;
        start_[static_cast<size_t>(rows_[row])].forEach([&](int v) {
            const int sum = slots * byWord[static_cast<size_t>(v)] - ownWeight * v;
#ifndef NDEBUG
            int made = 0;
            const std::int16_t* t = equationTerms(row, v);
            for (size_t i = 0; i < EquationStride; ++i) made += static_cast<int>(weighted[i]) * static_cast<int>(t[i]);
            assert(made == sum && "the equations' terms are made as EquationMake says");
#endif
            sums[row * ValueCount + static_cast<size_t>(v)] = sum;
            low = std::min(low, sum);
            high = std::max(high, sum);
        });
        if (high - low > 255) return false;
        rowLow[row] = low;
        target -= low;
    }
    if (target < std::numeric_limits<std::int16_t>::min() || target > std::numeric_limits<std::int16_t>::max()) return false;
    target_[lane] = static_cast<std::int16_t>(target);
    const size_t lanes = static_cast<size_t>(stride_);
    const auto learned = static_cast<size_t>(learnedCount_);
    for (size_t row = 0; row < rows; ++row) {
        start_[static_cast<size_t>(rows_[row])].forEach([&](int v) {
            const size_t at = row * ValueCount + static_cast<size_t>(v);
            const auto t = static_cast<std::uint8_t>(sums[at] - rowLow[row]);
            terms_[at * lanes + lane] = t;
            learnedColumns_[ColumnAt(row, static_cast<size_t>(slot), v, learned)] = t;
        });
    }
    return true;
}

void FastModel::summariseLearned(Domains& d, int slot) const {
    const size_t lane = static_cast<size_t>(learnedFirst_ + slot);
    const size_t lanes = static_cast<size_t>(stride_);
    const size_t rows = rows_.size();
    const auto learned = static_cast<size_t>(learnedCount_);
    int lowSum = 0, highSum = 0;
    for (size_t row = 0; row < rows; ++row) {
        int low = Bias, high = Bias;  // an empty row (a failed node) counts as neutral
        const ValueSet& values = d.values[static_cast<size_t>(rows_[row])];
        if (!values.empty()) {
            // The lane's column holds the row's terms, 32 values side by side in each window; the
            // row's next window of the lane lies a window of every learned lane further on.
            low = 255;
            high = 0;
            const std::uint8_t* const column = &learnedColumns_[ColumnAt(row, static_cast<size_t>(slot), 0, learned)];
            for (size_t k = 0; k < WindowsPerColumn; ++k) {
                const std::uint8_t* const window = column + k * learned * Window;
                std::uint32_t bits = values.window(static_cast<int>(k * Window));
                if (bits == ~std::uint32_t{0}) {
                    // Near the top of the search, whole windows: their extremes in a loop the
                    // compiler makes vectors of.
                    std::uint8_t least = 255, most = 0;
                    for (size_t i = 0; i < Window; ++i) {
                        least = std::min(least, window[i]);
                        most = std::max(most, window[i]);
                    }
                    low = std::min<int>(low, least);
                    high = std::max<int>(high, most);
                    continue;
                }
                for (; bits; bits &= bits - 1) {
                    const std::uint8_t t = window[std::countr_zero(bits)];
                    low = std::min<int>(low, t);
                    high = std::max<int>(high, t);
                }
            }
        }
        // A row shared with the node this one was branched from has the same values there, so
        // writing it there too gives that node what its own summary gives it.
        std::uint8_t* const extremes = d.rowForLane(row);
        extremes[lane] = static_cast<std::uint8_t>(low);
        extremes[lanes + lane] = static_cast<std::uint8_t>(high);
        lowSum += low;
        highSum += high;
    }
    d.below[lane] = static_cast<std::int16_t>(target_[lane] - lowSum);
    d.above[lane] = static_cast<std::int16_t>(highSum - target_[lane]);
}

void FastModel::adoptLearned(Domains& d) const {
    for (int slot = 0; slot < learnedCount_; ++slot) summariseLearned(d, slot);
}

// A model that learned nothing has every learned term at the bias, and its target there too.
void FastModel::forgetLearned(Domains& d) const {
    const size_t lanes = static_cast<size_t>(stride_);
    d.flatten();
    for (int slot = 0; slot < learnedCount_; ++slot) {
        const size_t lane = static_cast<size_t>(learnedFirst_ + slot);
        for (size_t row = 0; row < rows_.size(); ++row) {
            d.ownRow(row)[lane] = Bias;
            d.ownRow(row)[lanes + lane] = Bias;
        }
        d.below[lane] = 0;
        d.above[lane] = 0;
    }
}

}  // namespace quorvel
