/*
 * Does exact counter arithmetic in a 64-bit word while values fit and in cpp_int beyond that, with
 * big results passing through setBig, which picks the form.
 */
#include "step_tally.h"

#include <cmath>

namespace quorvel {

StepTally::StepTally(const Big& n) { setBig(n); }

void StepTally::setBig(Big n) {
    // Each value must have just one form, since comparisons look at big_ before any digits.
    if (n <= Big(UINT64_MAX)) {
        small_ = static_cast<std::uint64_t>(n);
        big_ = false;
        large_ = 0;
    } else {
        big_ = true;
        large_ = std::move(n);
    }
}

StepTally StepTally::Huge(long double n) {
    // Written negated so that NaN also gives zero.
    if (!(n >= 1.0L)) return StepTally();
    // Peel the float apart 32 bits at a time: every piece is exact.
    int exponent = 0;
    const long double fraction = std::frexp(std::floor(n), &exponent);
    const long double mantissa = std::ldexp(fraction, 64);  // whole: long double has 64 bits
    const auto bits = static_cast<std::uint64_t>(mantissa);
    Big b(bits);
    // For n = 5 the exponent is 3 and bits is 5 * 2^61, so shifting right by 61 restores 5.
    if (exponent >= 64)
        b <<= (exponent - 64);
    else
        b >>= (64 - exponent);
    return StepTally(b);
}

bool StepTally::add(const StepTally& n) {
    if (!big_ && !n.big_) {
        const std::uint64_t before = small_;
        const std::uint64_t sum = small_ + n.small_;
        // A wrapped sum is smaller than before; small_ is still untouched then, so the wide path
        // starts from the old count.
        if (sum >= before) {
            small_ = sum;
            // 65,530 + 10 moves the quotient from 0 to 1, so it reports true.
            return n.small_ != 0 && ((before >> 16) != (sum >> 16) || n.small_ >= 65536);
        }
    }
    const Big before = big();
    const Big addend = n.big();
    setBig(before + addend);
    return addend != 0 && ((before >> 16) != (big() >> 16) || addend >= 65536);
}

StepTally StepTally::operator*(const StepTally& other) const {
    if (!big_ && !other.big_) {
        std::uint64_t product = 0;
        if (!__builtin_mul_overflow(small_, other.small_, &product)) return StepTally(product);
    }
    return StepTally(big() * other.big());
}

StepTally StepTally::operator-(const StepTally& other) const {
    if (!big_ && !other.big_) return StepTally(small_ - other.small_);
    return StepTally(big() - other.big());
}

long double StepTally::value() const {
    return big_ ? large_.convert_to<long double>() : static_cast<long double>(small_);
}

std::string StepTally::text() const { return big_ ? large_.str() : std::to_string(small_); }

}  // namespace quorvel
