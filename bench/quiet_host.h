// A command host that shows nothing, so that benchmarks time the search and the memo alone.
#pragma once

#include "search_command.h"

namespace quorvel::bench {

class QuietHost final : public CommandHost {
public:
    void showMessage(std::string_view) override {}
    void showProgress(std::string_view) override {}
    void processPendingEvents() override {}
    double clockSeconds() override { return 0.0; }
};

}  // namespace quorvel::bench
