// Shared pieces of the fuzz targets: a failed invariant aborts with its reason, so libFuzzer keeps
// the input that broke it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "memo_lines.h"
#include "search_command.h"

namespace quorvel::fuzz {

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::abort();
}

#define QUORVEL_CHECK(cond) ((cond) ? (void)0 : ::quorvel::fuzz::Fail(#cond, __FILE__, __LINE__))

inline std::string Bytes(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

inline std::vector<std::string> Lines(const MemoLines& memo) {
    std::vector<std::string> lines;
    for (int i = 0; i < memo.count(); ++i) lines.push_back(memo.line(i));
    return lines;
}

// Records what a run tells the user; raises the stop flag at the first event pause, or once
// `stopAfterSolutions` solutions are in, so that any memo finishes quickly.
class RecordingHost final : public CommandHost {
public:
    explicit RecordingHost(SearchState* state = nullptr, int stopAfterSolutions = 0)
        : state_(state), stopAfterSolutions_(stopAfterSolutions) {}

    std::vector<std::string> messages;
    std::vector<std::string> sentences;
    std::vector<TLetterArray> solutionLetters;
    int eventCalls = 0;

    void showMessage(std::string_view text) override { messages.emplace_back(text); }
    void showProgress(std::string_view) override {}
    void processPendingEvents() override {
        ++eventCalls;
        if (state_) state_->StopFlag = 1;
    }
    // A millisecond passes at every reading: a clock that stood still would never bring the fast
    // search to an event pause, and a hard memo would run for minutes.
    double clockSeconds() override { return 0.001 * static_cast<double>(++clockReadings_); }
    void solutionAppended(int, const TLetterArray& letters, std::string_view sentence) override {
        sentences.emplace_back(sentence);
        solutionLetters.push_back(letters);
        if (state_ && stopAfterSolutions_ > 0 &&
            static_cast<int>(sentences.size()) >= stopAfterSolutions_)
            state_->StopFlag = 1;
    }

private:
    SearchState* state_;
    int stopAfterSolutions_;
    int clockReadings_ = 0;
};

}  // namespace quorvel::fuzz
