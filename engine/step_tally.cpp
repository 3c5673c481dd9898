#include "step_tally.h"

#include <cmath>

namespace quorvel {

namespace {
constexpr long double TwoTo64 = 18446744073709551616.0L;
}

StepTally StepTally::Huge(long double n) {
    StepTally t;
    if (n < TwoTo64) {
        t.exact_ = static_cast<std::uint64_t>(n);
    } else {
        t.overflowed_ = true;
        t.big_ = n;
    }
    return t;
}

bool StepTally::add(const StepTally& n) {
    if (!overflowed_ && !n.overflowed_) {
        const std::uint64_t before = exact_;
        const std::uint64_t sum = exact_ + n.exact_;
        if (sum >= before) {
            exact_ = sum;
            return n.exact_ != 0 && ((before >> 16) != (sum >> 16) || n.exact_ >= 65536);
        }
    }
    // From here on the count is a float: a progress point is passed whenever the step is large.
    const long double before = value();
    big_ = before + n.value();
    overflowed_ = true;
    return n.value() >= 65536.0L ||
           std::floor(before / 65536.0L) != std::floor(big_ / 65536.0L);
}

StepTally StepTally::operator*(const StepTally& other) const {
    if (!overflowed_ && !other.overflowed_) {
        std::uint64_t product = 0;
        if (!__builtin_mul_overflow(exact_, other.exact_, &product)) return StepTally(product);
    }
    StepTally r;
    r.overflowed_ = true;
    r.big_ = value() * other.value();
    return r;
}

}  // namespace quorvel
