/*
 * Turns step counts and durations into display text with the caller's separators. Counts go from
 * the tally's own text straight to digit grouping; the seconds are rounded in floating point
 * first. No state is kept between calls.
 */
#include "number_format.h"

#include <cmath>
#include <cstdio>

namespace quorvel {

namespace {

// The first group takes the one to three leading digits that make the rest divide by three:
// "1234567" has a lead of 1 and becomes 1,234,567 with a comma.
std::string GroupDigits(const std::string& digits, const std::string& separator) {
    if (separator.empty() || digits.size() <= 3) return digits;
    std::string out;
    out.reserve(digits.size() + (digits.size() / 3) * separator.size());
    const size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out.append(digits, 0, lead);
    for (size_t i = lead; i < digits.size(); i += 3) {
        out += separator;
        out.append(digits, i, 3);
    }
    return out;
}

}  // namespace

// The sign is set aside first, so rounding works on the magnitude and grouping sees digits only.
std::string FormatNumber(long double value, int decimals, const NumberFormat& format) {
    if (!std::isfinite(value)) return "0";
    const bool negative = value < 0;
    long double magnitude = std::fabs(value);
    long double scale = 1.0L;
    for (int i = 0; i < decimals; ++i) scale *= 10.0L;
    // Half away from zero (0.05 s shows as 0.1). The nudge keeps a half that binary cannot hold
    // exactly (0.15 is 0.1499...) rounding up as it reads.
    long double scaled = magnitude * scale;
    const long double whole = std::floor(scaled);
    scaled = (scaled - whole >= 0.5L - 1e-9L) ? whole + 1.0L : whole;

    // Step counts of templates with hundreds of blanks run to a thousand digits and more.
    const int length = std::snprintf(nullptr, 0, "%.0Lf", scaled);
    std::string digits(static_cast<size_t>(length > 0 ? length : 0), '0');
    // The size passed counts the terminating null, which lands on the string's own terminator.
    std::snprintf(digits.data(), digits.size() + 1, "%.0Lf", scaled);
    if (decimals > 0) {
        // Keeps at least one digit before the decimal separator: 0.05 at two places gives "5",
        // padded to "005", then split into "0" and "05".
        if (digits.size() <= static_cast<size_t>(decimals))
            digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
    }
    std::string integral = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
    std::string out = GroupDigits(integral, format.thousandsSeparator);
    if (decimals > 0) out += format.decimalSeparator + digits.substr(integral.size());
    // A negative value that rounds to zero loses its minus sign: -0.04 at one place reads as 0.0.
    const bool allZero = scaled == 0.0L;
    return (negative && !allZero) ? "-" + out : out;
}

std::string FormatSteps(const StepTally& steps, const NumberFormat& format) {
    return GroupDigits(steps.text(), format.thousandsSeparator);
}

std::string ProgressText(const StepTally& steps, const NumberFormat& format) {
    return FormatSteps(steps, format) + " number word combinations  tested  ";
}

std::string StatisticsText(const StepTally& steps, double seconds, const NumberFormat& format) {
    return FormatSteps(steps, format) + " number word combinations were tested  in " +
           FormatNumber(seconds, 1, format) + " seconds.";
}

std::string FinalMessage(int solutionCount) {
    if (solutionCount >= 1) return std::to_string(solutionCount) + " solution(s) found";
    return "No solution found";
}

}  // namespace quorvel
