/*
 * Feeds template texts to ParseTemplate and checks the slots, letter total, go-ahead flag and
 * messages that come back. Parse upper-cases the text first and gathers the results in one struct,
 * and Slots turns the array into short strings to compare. Entries 0 and 1 are reserved for vowels
 * and consonants and read "off" when the template does not ask for them; letter slots follow from
 * index 2 in text order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "number_words.h"
#include "template_parser.h"
#include "test_support.h"

namespace quorvel {
namespace {

struct Parsed {
    TLetterArray letters;
    // No text has -1 letters, so a total that was left unset shows up in a comparison.
    std::int32_t letterTotal = -1;
    bool goAhead = false;
    std::vector<std::string> messages;
};

Parsed Parse(std::string_view text) {
    testing::RecordingHost host;
    Parsed p;
    p.goAhead = ParseTemplate(UpperAscii(text), p.letters, p.letterTotal, host);
    p.messages = host.messages;
    return p;
}

// Marker, position and base count of each slot, for compact comparisons.
std::vector<std::string> Slots(const TLetterArray& letters) {
    std::vector<std::string> out;
    for (const auto& s : letters)
        out.push_back(s.active() ? std::string(1, s.Letter) + "@" + std::to_string(s.Position) +
                                       "=" + std::to_string(s.BaseCount)
                                 : "off");
    return out;
}

TEST(ParseTemplate, DefaultTemplate) {
    // Positions count from 1: 23 characters come before the first run, so its five underscores are
    // 24 to 28 and T gets 28.
    const Parsed p = Parse("This sentence contains _____ T's,  ____ N's and ____ vowels.");
    // Positions are the last underscores of each run.
    EXPECT_THAT(Slots(p.letters), ::testing::ElementsAre("*@52=10", "off", "T@28=4", "N@39=6"));
    EXPECT_TRUE(p.goAhead);
    EXPECT_EQ(p.letterTotal, 33);
    EXPECT_TRUE(p.messages.empty());
}

TEST(ParseTemplate, UnderscoreAgainstTheLetterPositionsAtTheFirstUnderscore) {
    const Parsed p = Parse("This sentence contains __I's, __ T's and __ S's.");
    EXPECT_THAT(Slots(p.letters), ::testing::ElementsAre("off", "off", "I@24=3", "T@32=4", "S@43=7"));
}

TEST(ParseTemplate, SecondSampleHasAllThreeKinds) {
    const Parsed p = Parse(
        "Count the   __ a's ,  __ vowels, __ 'I's, and ___ consonants in this sentence.");
    // A fatal check, since the lines below index up to 3.
    ASSERT_EQ(p.letters.size(), 4u);
    EXPECT_EQ(p.letters[0].Letter, VowelMarker);
    EXPECT_EQ(p.letters[1].Letter, ConsonantMarker);
    EXPECT_EQ(p.letters[2].Letter, 'A');  // typed lower case, counted upper case
    EXPECT_EQ(p.letters[3].Letter, 'I');
    // Vowels and consonants together give all 45 letters of the sentence. Underscores, blanks and
    // punctuation count for nothing.
    EXPECT_EQ(p.letters[0].BaseCount, 16);
    EXPECT_EQ(p.letters[1].BaseCount, 29);
    EXPECT_EQ(p.letters[2].BaseCount, 3);
    EXPECT_EQ(p.letters[3].BaseCount, 3);
}

struct SlotCase {
    const char* name;
    const char* text;
    std::vector<std::string> slots;
};
void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.name; }

class ParseSlotsTest : public ::testing::TestWithParam<SlotCase> {};

TEST_P(ParseSlotsTest, FindsExactlyTheseSlots) {
    EXPECT_THAT(Slots(Parse(GetParam().text).letters),
                ::testing::ElementsAreArray(GetParam().slots));
}

// Both blanks for A get their own slot with the full count of 3, from two A's and "and". In
// "consonantsy" the final y counts as a consonant, which makes 8.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ParseSlotsTest,
    ::testing::Values(
        SlotCase{"its_and_heres_are_words", "It's here's __it's", {"off", "off"}},
        SlotCase{"single_underscore_against_letter", "word _I's", {"off", "off"}},
        SlotCase{"double_underscore_against_letter", "word __I's", {"off", "off", "I@6=1"}},
        SlotCase{"apostrophe_before_letter", "__ 'I's", {"off", "off", "I@2=1"}},
        SlotCase{"two_blanks_same_letter", "__ A's and __ A's", {"off", "off", "A@2=3", "A@13=3"}},
        SlotCase{"vowels_without_underscore", "   vowels", {"off", "off"}},
        SlotCase{"vowels_after_word", "many vowels __ vowels", {"off", "off"}},
        SlotCase{"vowels_at_start", "vowels", {"off", "off"}},
        SlotCase{"singular_consonant_does_not_count", "__ consonant", {"off", "off"}},
        SlotCase{"consonants_in_longer_word", "__ consonantsy", {"off", "~@2=8"}},
        SlotCase{"pattern_at_start", "'s", {"off", "off"}},
        SlotCase{"letter_only_pattern", "X's", {"off", "off"}},
        SlotCase{"no_text", "", {"off", "off"}},
        SlotCase{"letter_absent_from_words", "__ Z's", {"off", "off", "Z@2=1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseTemplate, MoreThanAHundredVowelsStopsWithOneMessage) {
    // The 101 a's and the 2 vowels of "vowels" make 103, yet the message appears once.
    const Parsed p = Parse("__ vowels " + std::string(101, 'a'));
    EXPECT_FALSE(p.goAhead);
    EXPECT_THAT(p.messages,
                ::testing::ElementsAre("Text has more than 100 vowels, the maximum allowed"));
}

TEST(ParseTemplate, OnlyTheClassWhoseHundredAndFirstComesFirstIsReported) {
    // The two class words hold 11 consonants, so the 90th b is the 101st consonant. That comes
    // before the a's, which would take the vowels over the limit as well.
    const std::string text = "__ vowels __ consonants " + std::string(100, 'b') + std::string(200, 'a');
    const Parsed p = Parse(text);
    EXPECT_FALSE(p.goAhead);
    EXPECT_THAT(p.messages,
                ::testing::ElementsAre("Text has more than 100 consonants, the maximum allowed"));
}

TEST(ParseTemplate, LetterSlotsHaveNoMaximum) {
    const Parsed p = Parse("__ E's " + std::string(150, 'e'));
    EXPECT_TRUE(p.goAhead);
    EXPECT_EQ(p.letters[2].BaseCount, 151);
}

TEST(ParseTemplate, SlotsOfAnEarlierRunAreGone) {
    testing::RecordingHost host;
    // The same array and total go through both calls, so anything the second call failed to reset
    // would remain visible.
    TLetterArray letters;
    std::int32_t total = 0;
    ParseTemplate("__ A'S __ B'S __ VOWELS", letters, total, host);
    ASSERT_EQ(letters.size(), 4u);
    ParseTemplate("NO BLANKS", letters, total, host);
    EXPECT_THAT(Slots(letters), ::testing::ElementsAre("off", "off"));
    EXPECT_EQ(total, 8);
}

}  // namespace
}  // namespace quorvel
