// Turns the upper-case template text into slots and base counts.
#pragma once

#include <cstdint>
#include <string>

#include "letter_slots.h"
#include "message_sink.h"

namespace quorvel {

inline constexpr int MaxClassCount = 100;

// Rebuilds `Letters` from the upper-case template text T (a copy: the parser blanks characters in it).
//   ensures: Letters.size() >= 2; Letters[0] / Letters[1] are the vowel / consonant slots;
//            every active slot has BaseCount >= 1; LetterTotal = letters A..Z in T.
//   returns: the go-ahead flag, false when the vowels or consonants pass 100; the reason has then
//            been shown through `messages` (once).
bool ParseTemplate(std::string T, TLetterArray& Letters, std::int32_t& LetterTotal,
                   MessageSink& messages);

}  // namespace quorvel
