#include "search_frontier.h"

namespace quorvel {

void SearchFrontier::add(PlainNode node, const StepTally& from) {
    node.serial = ++serials_;
    Key key = KeyOf(node);
    if (key.at < from) key.at = from;
    nodes_.emplace(std::move(key), Entry{State::Waiting, std::move(node), {}});
    ++waiting_;
}

// Its own entry: no node enters the plain search at that count, since the one that would holds
// only that combination.
void SearchFrontier::addCombination(FoundCombination found) {
    Key key{found.at, ++serials_};
    nodes_.emplace(std::move(key), Entry{State::Done, PlainNode{}, {std::move(found)}, true});
}

std::optional<SearchFrontier::Taken> SearchFrontier::take() { return takeBefore(std::nullopt); }

std::optional<SearchFrontier::Taken> SearchFrontier::takeBefore(const Key& key) {
    return takeBefore(std::optional<Key>(key));
}

std::optional<SearchFrontier::Taken> SearchFrontier::takeBefore(const std::optional<Key>& key) {
    if (waiting_ == 0) return std::nullopt;
    // The few nodes before the first waiting one are being worked on or wait to be handed on.
    for (auto& [at, entry] : nodes_) {
        if (key && !(at < *key)) return std::nullopt;
        if (entry.state != State::Waiting) continue;
        entry.state = State::Working;
        --waiting_;
        ++working_;
        return Taken{at, std::move(entry.node)};
    }
    return std::nullopt;
}

void SearchFrontier::finish(const Key& key, std::vector<FoundCombination> found) {
    Entry& entry = nodes_.at(key);
    entry.state = State::Done;
    entry.found = std::move(found);
    --working_;
}

void SearchFrontier::split(const Key& key, std::vector<PlainNode> children,
                           std::vector<FoundCombination> decided) {
    nodes_.erase(key);
    --working_;
    for (PlainNode& child : children) add(std::move(child), key.at);
    for (FoundCombination& f : decided) addCombination(std::move(f));
}

std::optional<SearchFrontier::Key> SearchFrontier::giveUpFront(Key& key, const StepTally& rest,
                                                               std::optional<PlainNode>& front) {
    auto node = nodes_.extract(key);
    key = Key{rest, ++serials_};
    node.key() = key;
    nodes_.insert(std::move(node));
    if (!front) return std::nullopt;
    front->serial = ++serials_;
    const Key taken = KeyOf(*front);
    nodes_.emplace(taken, Entry{State::Working, PlainNode{}, {}});
    ++working_;
    return taken;
}

void SearchFrontier::addShares(const Key& key, std::vector<PlainNode> shares) {
    for (PlainNode& share : shares) add(std::move(share), key.at);
}

std::vector<FoundCombination> SearchFrontier::takeDecided() {
    std::vector<FoundCombination> decided;
    while (!nodes_.empty() && nodes_.begin()->second.state == State::Done) {
        auto front = nodes_.begin();
        if (front->second.combination) {
            decided.push_back(std::move(front->second.found.front()));
            nodes_.erase(front);
            continue;
        }
        // A done node's combinations may come after the start of the nodes behind it (a share of
        // the same call, or the children of one): each goes back in at its own count.
        std::vector<FoundCombination> found = std::move(front->second.found);
        nodes_.erase(front);
        for (FoundCombination& f : found) addCombination(std::move(f));
    }
    return decided;
}

}  // namespace quorvel
