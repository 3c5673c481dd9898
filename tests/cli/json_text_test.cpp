/*
 * Pins down the exact bytes of the JSON output, from single strings and numbers up to whole lines.
 * The string cases run as a table through one parameterised test; the line tests build a letter
 * array or a tally by hand and compare the complete object, key order included.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "json_text.h"

namespace quorvel::cli {
namespace {

using namespace std::string_literals;

struct EscapeCase {
    const char* name;
    std::string bytes;
    std::string json;
};

class JsonStringTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonStringTest, EscapesAndRepairs) { EXPECT_EQ(JsonString(GetParam().bytes), GetParam().json); }

// The UTF-8 form of U+FFFD, which replaces ill-formed input.
const std::string Fffd = "\xEF\xBF\xBD";

// DEL (7F) is not escaped, as JSON asks for that only below 20. A sequence that is merely cut
// short gives one replacement, but in E0 80 AF the second byte can never follow E0, so each of the
// three bytes gets its own. The s suffix keeps the embedded NUL, and the split literal before "A"
// stops it being read as a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Bytes, JsonStringTest,
    ::testing::Values(
        EscapeCase{"empty", "", R"("")"},
        EscapeCase{"quote_and_backslash", R"(say "\" now)", R"("say \"\\\" now")"},
        EscapeCase{"short_escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        EscapeCase{"nul_and_other_controls", "a\0b\x01\x1f\x7f"s, "\"a\\u0000b\\u0001\\u001f\x7f\""},
        EscapeCase{"well_formed_utf8_passes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",
                   "\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF\""},
        EscapeCase{"lone_continuation", "a\x80z", "\"a" + Fffd + "z\""},
        EscapeCase{"bytes_never_in_utf8", "\xC0\xC1\xF5\xFF", "\"" + Fffd + Fffd + Fffd + Fffd + "\""},
        // A cut sequence is one replacement; the byte that cut it starts afresh.
        EscapeCase{"truncated_then_ascii", "\xE2\x82" "A", "\"" + Fffd + "A\""},
        EscapeCase{"truncated_at_end", "x\xF0\x9F\x98", "\"x" + Fffd + "\""},
        EscapeCase{"truncated_then_quote", "\xC3\"", "\"" + Fffd + "\\\"\""},
        EscapeCase{"overlong_slash", "\xE0\x80\xAF", "\"" + Fffd + Fffd + Fffd + "\""},
        EscapeCase{"surrogate", "\xED\xA0\x80", "\"" + Fffd + Fffd + Fffd + "\""},
        EscapeCase{"above_10ffff", "\xF4\x90\x80\x80", "\"" + Fffd + Fffd + Fffd + Fffd + "\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonNumbers, StepsAreIntegersWithEveryDigit) {
    EXPECT_EQ(JsonSteps(StepTally(0)), "0");
    EXPECT_EQ(JsonSteps(StepTally(40529)), "40529");
    EXPECT_EQ(JsonSteps(StepTally(UINT64_MAX)), "18446744073709551615");
    // One step past the largest 64-bit value must carry on to 2^64, not return to 0.
    StepTally wrapped(UINT64_MAX);
    wrapped.increment();
    EXPECT_EQ(JsonSteps(wrapped), "18446744073709551616");
    // Past the range of a double: a 964-blank template counts about 2.6e1202 steps.
    const std::string huge = JsonSteps(StepTally::Huge(std::ldexp(1.0L, 4000)));
    // 4000 x log10(2) is about 1204.12, hence 1205 digits, and 10^0.12 is about 1.318, hence the
    // leading digits. The value needs a long double with more range than a double.
    EXPECT_EQ(huge.size(), 1205u);
    EXPECT_EQ(huge.substr(0, 5), "13182") << huge;
    EXPECT_TRUE(huge.ends_with("9376")) << huge;  // 2^4000 ends in ...9376
}

TEST(JsonNumbers, SecondsHaveThreeDecimalsAndAPoint) {
    EXPECT_EQ(JsonSeconds(0.0), "0.000");
    EXPECT_EQ(JsonSeconds(12.3456), "12.346");
    // A slightly negative time is shown as zero, without a minus sign.
    EXPECT_EQ(JsonSeconds(-0.001), "0.000");
}

TEST(JsonLines, SolutionListsActiveSlotsInSlotOrder) {
    TLetterArray letters = ReservedSlots();
    letters[VowelSlot].Letter = VowelMarker;
    letters[VowelSlot].Value = 17;
    letters.push_back(TLetterrec{'T', 1, 1, 6, "SIX", 6});
    // An inactive entry between two active ones must leave neither an object nor a stray comma.
    letters.push_back(TLetterrec{InactiveMarker, 0, 0, 0, "", 0});
    letters.push_back(TLetterrec{'N', 2, 1, 8, "EIGHT", 8});
    EXPECT_EQ(JsonSolution(3, "It has six T's.", letters),
              R"({"type":"solution","number":3,"sentence":"It has six T's.","counts":[)"
              R"({"counted":"vowels","value":17},{"counted":"T","value":6},{"counted":"N","value":8}]})");
    // Reuses the array with the other class count switched on; it still comes before the letters,
    // because its slot is a reserved one at the front.
    letters[VowelSlot].Letter = InactiveMarker;
    letters[ConsonantSlot].Letter = ConsonantMarker;
    letters[ConsonantSlot].Value = 40;
    EXPECT_EQ(JsonSolution(1, "", letters),
              R"({"type":"solution","number":1,"sentence":"","counts":[)"
              R"({"counted":"consonants","value":40},{"counted":"T","value":6},{"counted":"N","value":8}]})");
}

TEST(JsonLines, MessageAndSummary) {
    EXPECT_EQ(JsonMessage("Text has \"more\""), R"({"type":"message","text":"Text has \"more\""})");
    // The two flags are opposite here and swapped in the second call, so mixing them up would
    // fail.
    EXPECT_EQ(JsonSummary(StepTally(40529), 0.25, 2, false, true),
              R"({"type":"summary","steps":40529,"seconds":0.250,"solutions":2,"stopped":false,"searched":true})");
    EXPECT_EQ(JsonSummary(StepTally(0), 0, 0, true, false),
              R"({"type":"summary","steps":0,"seconds":0.000,"solutions":0,"stopped":true,"searched":false})");
}

}  // namespace
}  // namespace quorvel::cli
