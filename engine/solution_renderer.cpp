#include "solution_renderer.h"

#include <algorithm>
#include <utility>

#include "number_words.h"

namespace quorvel {

namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

std::string RenderSolution(std::string_view TemplateText, const TLetterArray& Letters) {
    // The blanks to fill, largest position first (positions of active slots never coincide).
    std::vector<std::pair<std::int32_t, const TLetterrec*>> blanks;
    for (const TLetterrec& slot : Letters)
        if (slot.active() && slot.Position > 0) blanks.emplace_back(slot.Position, &slot);
    std::sort(blanks.begin(), blanks.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    // One pass over the snapshot builds the sentence with CR LF as a blank and no asterisks.
    // Positions count the joined template, which is the snapshot without its line breaks, so the
    // n-th character that is not a break is template position n: each word lands in front of its
    // own underscore wherever breaks and asterisks stand before it.
    std::string s;
    s.reserve(TemplateText.size() + blanks.size() * 24);
    size_t nextBlank = 0;
    std::int32_t position = 0;
    auto insertWord = [&](const TLetterrec& slot) {
        // The word takes the place of one blank, or goes in front of any other character.
        s += ' ';
        s += LowerAscii(slot.Word);
    };
    for (size_t i = 0; i < TemplateText.size(); ++i) {
        const char c = TemplateText[i];
        if (c == '\r' && i + 1 < TemplateText.size() && TemplateText[i + 1] == '\n') {
            s += ' ';
            ++i;
            continue;
        }
        if (!IsLineBreak(c)) {
            ++position;
            if (nextBlank < blanks.size() && blanks[nextBlank].first == position) {
                insertWord(*blanks[nextBlank].second);
                ++nextBlank;
                if (c == ' ') continue;
            }
        }
        if (c != '*') s += c;
    }
    for (; nextBlank < blanks.size(); ++nextBlank) insertWord(*blanks[nextBlank].second);

    // Underscores become blanks and every run of blanks shrinks to one, in place.
    size_t out = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i] == '_' ? ' ' : s[i];
        if (c == ' ' && out > 0 && s[out - 1] == ' ') continue;
        s[out++] = c;
    }
    s.resize(out);
    return s;
}

void AppendSolutionBlock(MemoLines& memo, int SolutionCount, std::string_view sentence) {
    memo.append("");
    memo.append("Solution " + std::to_string(SolutionCount) + ":");
    memo.append("");
    memo.append(sentence);
    memo.append(std::string(30, '*'));
}

}  // namespace quorvel
