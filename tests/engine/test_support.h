// A command host that records what the engine tells the user, and a one-call memo search.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "memo_lines.h"
#include "message_sink.h"
#include "search_command.h"

namespace quorvel::testing {

class RecordingHost : public CommandHost {
public:
    std::vector<std::string> messages;
    std::vector<std::string> progress;
    std::vector<std::string> sentences;
    int eventCalls = 0;
    std::function<void()> onEvents;  // runs inside processPendingEvents, like a click would

    void showMessage(std::string_view text) override { messages.emplace_back(text); }
    void showProgress(std::string_view text) override { progress.emplace_back(text); }
    void processPendingEvents() override {
        ++eventCalls;
        if (onEvents) onEvents();
    }
    // A clock the test controls: a millisecond passes at every reading.
    double clockSeconds() override { return 0.001 * static_cast<double>(++clockReadings); }
    int clockReadings = 0;
    void solutionAppended(int, const TLetterArray&, std::string_view sentence) override {
        sentences.emplace_back(sentence);
    }
};

struct MemoRun {
    std::string memoText;  // with CR LF, as the memo holds it
    SearchOutcome outcome;
    std::vector<std::string> sentences;
    std::vector<std::string> messages;
    std::vector<std::string> progress;
};

inline MemoRun SearchMemo(std::string_view memoText, SearchMethod method = SearchMethod::Fast) {
    TextMemo memo(memoText);
    SearchState state;
    RecordingHost host;
    MemoRun run;
    run.outcome = RunSearchCommand(memo, state, host, NumberFormat{}, method);
    run.memoText = memo.text();
    run.sentences = host.sentences;
    run.messages = host.messages;
    run.progress = host.progress;
    return run;
}

}  // namespace quorvel::testing
