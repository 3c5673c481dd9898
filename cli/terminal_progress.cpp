/*
 * Turns two step tallies into a floored percentage and, from the time already spent, a rough time
 * left whose unit grows with its length.
 */
#include "terminal_progress.h"

#include <cmath>

namespace quorvel::cli {

namespace {

// Before this the pace says little: start-up, the first parts of the tree.
constexpr double EstimateAfterSeconds = 1.0;

std::string RoundedDuration(double seconds) {
    if (seconds < 90) return std::to_string(static_cast<long long>(std::ceil(seconds))) + " s";
    if (seconds < 90 * 60) return std::to_string(static_cast<long long>(std::lround(seconds / 60))) + " min";
    if (seconds < 48 * 3600) return std::to_string(static_cast<long long>(std::lround(seconds / 3600))) + " h";
    return std::to_string(static_cast<long long>(std::lround(seconds / 86400))) + " days";
}

}  // namespace

std::string DecidedText(const StepTally& decided, const StepTally& total, double elapsedSeconds) {
    const long double all = total.value();
    // An empty total counts as fully decided, which also avoids dividing by zero.
    long double share = all > 0 ? decided.value() / all : 1.0L;
    if (share > 1) share = 1;
    int percent = static_cast<int>(std::floor(share * 100));
    // Floating-point rounding can make the share 1 too early, so the tallies themselves are
    // compared.
    if (percent == 100 && decided < total) percent = 99;
    std::string text = std::to_string(percent) + " %";
    if (elapsedSeconds >= EstimateAfterSeconds && share > 0 && share < 1) {
        // With 25 % decided after 4 s this is 4 * 0.75 / 0.25 = 12 s.
        const double left = elapsedSeconds * static_cast<double>((1 - share) / share);
        if (std::isfinite(left)) text += ", about " + RoundedDuration(left) + " left";
    }
    return text;
}

}  // namespace quorvel::cli
