#include "search_frontier.h"

#include <algorithm>

namespace quorvel {

void SearchFrontier::add(PlainNode node) {
    StepTally at = node.at;
    nodes_.emplace(std::move(at), Entry{State::Waiting, std::move(node), {}});
    ++waiting_;
}

std::optional<PlainNode> SearchFrontier::take() {
    if (waiting_ == 0) return std::nullopt;
    // The few nodes before the first waiting one are being worked on or wait to be handed on.
    for (auto& [at, entry] : nodes_) {
        if (entry.state != State::Waiting) continue;
        entry.state = State::Working;
        --waiting_;
        ++working_;
        return std::move(entry.node);
    }
    return std::nullopt;
}

void SearchFrontier::finish(const StepTally& at, std::vector<FoundCombination> found) {
    Entry& entry = nodes_.at(at);
    entry.state = State::Done;
    entry.found = std::move(found);
    --working_;
}

void SearchFrontier::split(const StepTally& at, std::vector<PlainNode> children,
                           std::vector<FoundCombination> decided) {
    nodes_.erase(at);
    --working_;
    for (PlainNode& child : children) add(std::move(child));
    // Each as a done entry at its own count: no node enters the plain search there, since the one
    // that would holds only that combination, which no child holds.
    for (FoundCombination& f : decided) {
        StepTally key = f.at;
        nodes_.emplace(std::move(key), Entry{State::Done, PlainNode{f.at, 0, {}, 0}, {std::move(f)}});
    }
}

std::vector<FoundCombination> SearchFrontier::takeDecided() {
    std::vector<FoundCombination> decided;
    while (!nodes_.empty() && nodes_.begin()->second.state == State::Done) {
        for (FoundCombination& f : nodes_.begin()->second.found) decided.push_back(std::move(f));
        nodes_.erase(nodes_.begin());
    }
    // A combination a split node decided lies in the part of one of its children, after that
    // child's entry: once the child is done, both are in this run of done entries, but the child's
    // own combinations may come before or after it.
    std::stable_sort(decided.begin(), decided.end(),
                     [](const FoundCombination& a, const FoundCombination& b) { return a.at < b.at; });
    return decided;
}

}  // namespace quorvel
