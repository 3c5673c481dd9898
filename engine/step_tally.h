// The search's step counter: every digit exact, at any size.
#pragma once

#include <cstdint>
#include <string>

#include <boost/multiprecision/cpp_int.hpp>

namespace quorvel {

// Counts calls of the search (also calls that a fast search skips and only accounts for). The plain
// enumeration adds one at a time, so the count lives in a machine word while it fits; subtree sizes
// of large templates pass 2^64 (a 26-blank template reaches about 6e51, a template with hundreds of
// blanks thousands of digits), and from there on it is an arbitrary-precision integer. A fixed
// width would not do: no width holds the counts of every template the parser accepts.
class StepTally {
public:
    using Big = boost::multiprecision::cpp_int;

    StepTally() = default;
    explicit StepTally(std::uint64_t n) : small_(n) {}
    explicit StepTally(const Big& n);
    // The whole part of a non-negative float, exactly as the float holds it.
    static StepTally Huge(long double n);

    // Adds one; true when the new count is a multiple of 65,536 (a progress point).
    bool increment() {
        if (!big_) [[likely]] {
            if (++small_ != 0) return (small_ & 0xFFFF) == 0;
            big_ = true;
            large_ = Big(1) << 64;
            return true;
        }
        ++large_;
        return (large_ & 0xFFFF) == 0;
    }

    // Adds n; true when the count passed (or reached) a multiple of 65,536 on the way.
    bool add(const StepTally& n);

    StepTally operator*(const StepTally& other) const;
    StepTally operator+(const StepTally& other) const {
        StepTally r = *this;
        r.add(other);
        return r;
    }
    // *this - other; other must not be larger.
    StepTally operator-(const StepTally& other) const;

    bool fits64() const { return !big_; }
    std::uint64_t value64() const { return small_; }  // meaningful while fits64()
    Big big() const { return big_ ? large_ : Big(small_); }
    // Nearest long double, for shares and estimates; the digits come from text().
    long double value() const;
    std::string text() const;  // decimal digits, no grouping

    bool operator==(const StepTally& o) const {
        return big_ == o.big_ && (big_ ? large_ == o.large_ : small_ == o.small_);
    }
    bool operator<(const StepTally& o) const {
        if (big_ != o.big_) return o.big_;
        return big_ ? large_ < o.large_ : small_ < o.small_;
    }
    bool operator<=(const StepTally& o) const { return !(o < *this); }

private:
    void setBig(Big n);  // normalises back to the machine word when n fits
    std::uint64_t small_ = 0;
    bool big_ = false;
    Big large_;  // the count while big_
};

}  // namespace quorvel
