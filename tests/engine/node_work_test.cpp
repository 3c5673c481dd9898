#include "node_work.h"

#include <algorithm>
#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "message_sink.h"
#include "number_words.h"
#include "template_parser.h"

namespace quorvel {
namespace {

struct Problem {
    explicit Problem(std::string_view text) {
        struct Quiet : MessageSink {
            void showMessage(std::string_view) override {}
        } quiet;
        std::int32_t total = 0;
        ParseTemplate(UpperAscii(std::string(text)), letters, total, quiet);
        limit = LetterLimitFor(letters, total);
    }
    TLetterArray letters = ReservedSlots();
    std::int32_t limit = 0;
};

bool PlainLess(const FoundCombination& a, const FoundCombination& b) {
    return std::tie(a.at, a.values) < std::tie(b.at, b.values);
}

// How a worker cuts each node it searches, at its checks (every AssignmentsPerCheck assignments).
struct Cuts {
    int giveAwayEvery = 0;  // hands out what the search has not begun (0: never)
    int frontEvery = 0;     // gives up its first part in the plain order
    int splitAt = 0;        // at this check the node is given up and split in the plain order
};

// Every node cut from the root, cut again in its turn, searched to its end: all they found, in
// plain order.
std::vector<FoundCombination> SearchCut(const Problem& problem, const Cuts& cuts) {
    // These templates have fewer counted things than learning needs, and their searches end before
    // a search keeps the lanes that prune most.
    FastModel::Tuning early;
    early.learnFrom = 0;
    early.keepLanesAfter = 30;
    early.pairLanesKept = 4;
    const FastModel model(problem.letters, problem.limit, early);
    const PlainCount plain(problem.letters);
    std::deque<PlainNode> waiting(1, PlainNode{StepTally(1), 0, {}});
    if (!model.initialise(waiting.front().domains)) return {};
    std::vector<FoundCombination> found;
    while (!waiting.empty()) {
        PlainNode node = std::move(waiting.front());
        waiting.pop_front();
        NodeWork work(model, plain);
        int checks = 0;
        const auto check = [&](std::uint64_t) {
            ++checks;
            if (cuts.giveAwayEvery > 0 && checks % cuts.giveAwayEvery == 0) {
                for (PlainNode& share : work.giveAway()) {
                    // The search learns and keeps lanes in a model of its own; what it hands out
                    // must be fit for the model the rest of the run uses, which learned nothing.
                    FastModel::Domains settled = share.domains;
                    model.summariseAll(settled);
                    EXPECT_TRUE(settled == share.domains);
                    waiting.push_back(std::move(share));
                }
            }
            if (cuts.frontEvery > 0 && checks % cuts.frontEvery == 0) {
                std::optional<NodeWork::FrontPart> part = work.giveUpFront();
                if (part && part->front) waiting.push_back(std::move(*part->front));
            }
            return checks == cuts.splitAt ? PartVerdict::Split : PartVerdict::Continue;
        };
        NodeOutcome outcome = work.process(std::move(node), false, check);
        found.insert(found.end(), outcome.found.begin(), outcome.found.end());
        for (PlainNode& child : outcome.children) waiting.push_back(std::move(child));
    }
    std::sort(found.begin(), found.end(), PlainLess);
    return found;
}

// A node hands out first what its first branch has not begun, then what the shallowest branch
// below it has not. Those deeper shares hold combinations that the node's domains cannot leave
// out, so the parts it gives up in the plain order afterwards, and the nodes it is split into, must
// drop what they find there. Cut every way at once, the nodes still hold each combination once.
// In these templates some solutions fall in deeper shares that are later cut again.
TEST(NodeWork, WhatANodeHandsOutAndWhatItKeepsHoldEachCombinationOnce) {
    for (const char* text :
         {"This sentence has __ D's, __ vowels, __ U's, __ N's, __ E's, __ V's, __ U's, __ V's, __ S's, __ N's, __ W's, "
          "__ N's, __ R's, and more.",
          "This sentence has __ H's, __ S's, __ I's, __ vowels, __ N's, __ I's, __ consonants, __ E's, __ D's, __ V's, "
          "__ F's, __ S's, and more."}) {
        const Problem problem(text);
        const std::vector<FoundCombination> whole = SearchCut(problem, Cuts{});
        ASSERT_GT(whole.size(), 1u) << text;
        std::vector<Cuts> ways{Cuts{1, 0, 0}, Cuts{1, 1, 0}, Cuts{2, 3, 0}};
        for (int splitAt = 2; splitAt <= 12; ++splitAt) ways.push_back(Cuts{1, splitAt % 3 == 0 ? 5 : 0, splitAt});
        for (const Cuts& cuts : ways) {
            SCOPED_TRACE(std::string(text) + ": shares every " + std::to_string(cuts.giveAwayEvery) +
                         " checks, front every " + std::to_string(cuts.frontEvery) + ", split at " +
                         std::to_string(cuts.splitAt));
            const std::vector<FoundCombination> cut = SearchCut(problem, cuts);
            ASSERT_EQ(cut.size(), whole.size());
            for (size_t i = 0; i < whole.size(); ++i) {
                EXPECT_EQ(cut[i].at, whole[i].at);
                EXPECT_EQ(cut[i].values, whole[i].values);
            }
        }
    }
}

}  // namespace
}  // namespace quorvel
