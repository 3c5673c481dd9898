// The search's step counter: exact while it fits in 64 bits, a floating count beyond.
#pragma once

#include <cstdint>

namespace quorvel {

// Counts calls of the search (also calls that a fast search skips and only accounts for). The plain
// enumeration adds one at a time; subtree sizes of large templates pass 2^64 (a 26-blank template
// reaches about 6e51), so the tally moves to a long double then instead of wrapping.
class StepTally {
public:
    constexpr StepTally() = default;
    constexpr explicit StepTally(std::uint64_t n) : exact_(n) {}
    static StepTally Huge(long double n);  // a count known only as a float (may still fit)

    // Adds one; true when the new count is a multiple of 65,536 (a progress point).
    bool increment() {
        if (!overflowed_) {
            if (++exact_ != 0) return (exact_ & 0xFFFF) == 0;
            overflowed_ = true;
            big_ = 18446744073709551616.0L;
            return true;
        }
        big_ += 1.0L;
        return false;
    }

    // Adds n; true when the count passed (or reached) a multiple of 65,536 on the way.
    bool add(const StepTally& n);

    StepTally operator*(const StepTally& other) const;
    StepTally operator+(const StepTally& other) const {
        StepTally r = *this;
        r.add(other);
        return r;
    }

    bool exact() const { return !overflowed_; }
    std::uint64_t exactValue() const { return exact_; }  // meaningful while exact()
    long double value() const { return overflowed_ ? big_ : static_cast<long double>(exact_); }

    bool operator==(const StepTally& o) const {
        return overflowed_ == o.overflowed_ && (overflowed_ ? big_ == o.big_ : exact_ == o.exact_);
    }

private:
    std::uint64_t exact_ = 0;
    bool overflowed_ = false;
    long double big_ = 0.0L;
};

}  // namespace quorvel
