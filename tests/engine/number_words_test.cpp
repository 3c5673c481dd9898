#include <gtest/gtest.h>

#include "combination_search.h"
#include "letter_slots.h"
#include "number_words.h"

namespace quorvel {
namespace {

// The tables are constants, complete before any code runs, so threads can share them freely.
static_assert(NumberWords[77] == "SEVENTY-SEVEN");
static_assert(NumberWords[100] == "ONE HUNDRED");
static_assert(Consonants.contains('Y') && !Vowels.contains('Y'));

TEST(NumberWords, TableEntries) {
    FillTables();
    EXPECT_EQ(NumberWords[0], "ZERO");
    EXPECT_EQ(NumberWords[1], "ONE");
    EXPECT_EQ(NumberWords[19], "NINETEEN");
    EXPECT_EQ(NumberWords[20], "TWENTY");
    EXPECT_EQ(NumberWords[21], "TWENTY-ONE");
    EXPECT_EQ(NumberWords[40], "FORTY");
    EXPECT_EQ(NumberWords[70], "SEVENTY");
    EXPECT_EQ(NumberWords[99], "NINETY-NINE");
    EXPECT_EQ(NumberWords[100], "ONE HUNDRED");
}

TEST(NumberWords, LetterClasses) {
    EXPECT_TRUE(Consonants.contains('Y'));
    EXPECT_FALSE(Vowels.contains('Y'));
    int vowels = 0, consonants = 0;
    for (int c = 0; c < 256; ++c) {
        vowels += Vowels.contains(char(c));
        consonants += Consonants.contains(char(c));
        EXPECT_FALSE(Vowels.contains(char(c)) && Consonants.contains(char(c)));
    }
    EXPECT_EQ(vowels, 5);
    EXPECT_EQ(consonants, 21);
    EXPECT_FALSE(Vowels.contains('a'));
    EXPECT_FALSE(Consonants.contains('t'));
}

TEST(NumberWords, HyphenAndSpaceNeverCount) {
    // TWENTY-ONE: T W E N T Y O N E, nine letters.
    TLetterArray letters = ReservedSlots();
    letters[VowelSlot].Letter = VowelMarker;
    letters[ConsonantSlot].Letter = ConsonantMarker;
    letters[VowelSlot].Word = NumberWords[21];
    EXPECT_EQ(CountInWords(letters, VowelSlot), 3);      // E O E
    EXPECT_EQ(CountInWords(letters, ConsonantSlot), 6);  // T W N T Y N
    letters[VowelSlot].Word = NumberWords[100];  // ONE HUNDRED: O N E H U N D R E D
    EXPECT_EQ(CountInWords(letters, VowelSlot), 4);
    EXPECT_EQ(CountInWords(letters, ConsonantSlot), 6);
}

}  // namespace
}  // namespace quorvel
