// Writes a true combination out as a finished sentence.
#pragma once

#include <string>
#include <string_view>

#include "letter_slots.h"
#include "memo_lines.h"

namespace quorvel {

// The finished sentence: TemplateText with line breaks turned into blanks, asterisks removed, each
// active slot's Word in lower case in front of the template character at its Position (mapped from
// the joined template text onto the snapshot, so line breaks and asterisks before a blank do not
// shift it), underscores turned into blanks and every run of blanks shrunk to one.
std::string RenderSolution(std::string_view TemplateText, const TLetterArray& Letters);

// Appends the five lines of a solution block: "", "Solution N:", "", sentence, 30 asterisks.
void AppendSolutionBlock(MemoLines& memo, int SolutionCount, std::string_view sentence);

}  // namespace quorvel
