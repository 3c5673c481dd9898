#include "number_words.h"

namespace quorvel {

const std::array<std::string_view, 20> Ones = {
    "",        "one",     "two",       "three",    "four",     "five",    "six",
    "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen"};

const std::array<std::string_view, 10> Tens = {"",      "",      "twenty",  "thirty", "forty",
                                                "fifty", "sixty", "seventy", "eighty", "ninety"};

namespace {

std::array<std::string, MaxNumber + 1> BuildNumberWords() {
    std::array<std::string, MaxNumber + 1> words;
    words[0] = "ZERO";
    for (int i = 1; i <= 19; ++i) words[i] = UpperAscii(Ones[i]);
    for (int i = 20; i <= 99; ++i) {
        words[i] = UpperAscii(Tens[i / 10]);
        if (i % 10 != 0) {
            words[i] += '-';
            words[i] += UpperAscii(Ones[i % 10]);
        }
    }
    words[100] = "ONE HUNDRED";
    return words;
}

LetterSet BuildConsonants() {
    LetterSet set;
    for (char c = 'A'; c <= 'Z'; ++c)
        if (!Vowels.contains(c)) set.set(c);
    return set;
}

}  // namespace

const LetterSet Vowels("AEIOU");
std::array<std::string, MaxNumber + 1> NumberWords = BuildNumberWords();
LetterSet Consonants = BuildConsonants();

void FillTables() {
    NumberWords = BuildNumberWords();
    Consonants = BuildConsonants();
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = UpperAscii(c);
    return out;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

}  // namespace quorvel
