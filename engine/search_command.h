// The search command on a memo: find the sentence, clear old output, parse, search, render.
#pragma once

#include <string_view>

#include "memo_lines.h"
#include "message_sink.h"
#include "number_format.h"
#include "search_state.h"

namespace quorvel {

// What the command needs from the front end that runs it (window, command-line tool, tests).
class CommandHost : public MessageSink {
public:
    virtual void showProgress(std::string_view text) = 0;
    virtual void processPendingEvents() = 0;
    // A clock reading in seconds; only differences are used.
    virtual double clockSeconds() = 0;
    // Called after a solution block has been appended to the memo.
    virtual void solutionAppended(int /*number*/, const TLetterArray& /*letters*/,
                                  std::string_view /*sentence*/) {}
};

enum class SearchMethod { Plain, Fast };

struct SearchOutcome {
    bool searched = false;  // false when parsing stopped the run (a class count above 100)
    bool stopped = false;   // the stop flag ended the search early
    StepTally steps;
    double seconds = 0.0;
    int solutions = 0;
};

// The line index of the separator (a line after line 0 holding eight asterisks), or memo.count().
int FindSeparator(const MemoLines& memo);

// The upper-case template text: all non-empty lines joined with nothing between them.
std::string BuildTemplateText(const MemoLines& memo);

// Runs the command on `memo`: cuts the memo at the separator, appends the 30-asterisk line and an
// empty line, snapshots the memo into state.TemplateText, parses, and (when parsing allows) searches,
// appending each solution block to the memo. The stop flag is reset first; the caller writes the
// statistics line and shows FinalMessage(outcome.solutions). The fast search may use `jobs`
// threads; the results are the same for any number.
SearchOutcome RunSearchCommand(MemoLines& memo, SearchState& state, CommandHost& host,
                               const NumberFormat& format, SearchMethod method = SearchMethod::Fast,
                               int jobs = 1);

}  // namespace quorvel
