// The nodes of the plain enumeration's tree that the fast search has yet to finish or hand on,
// in the plain enumeration's order.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "fast_model.h"
#include "part_search.h"
#include "step_tally.h"

namespace quorvel {

// A call SearchFrom(k) of the plain enumeration, named by the count at its entry, with the domains
// that its settled slots leave after propagation.
struct PlainNode {
    StepTally at;
    int k = 0;
    FastModel::Domains domains;
    int splits = 0;  // how many of its ancestors were split
};

// A combination that propagation keeps, with the count at which the plain search evaluates it.
struct FoundCombination {
    StepTally at;
    Candidate values;
};

// Each node is waiting, being worked on, or done with its combinations found; a node that is split
// gives way to its children. Since a node's count is the plain count at its entry, the map's order
// is the plain order, and everything before the first node is decided. Not thread-safe: the
// caller holds one lock around every call.
class SearchFrontier {
public:
    SearchFrontier(PlainNode root, StepTally total) : total_(std::move(total)) { add(std::move(root)); }

    // The earliest waiting node, now being worked on; none when no node waits.
    std::optional<PlainNode> take();
    // Node `at` is done with these combinations, in plain order.
    void finish(const StepTally& at, std::vector<FoundCombination> found);
    // Node `at` stands for these nodes (in plain order, possibly none) from now on, and for the
    // combinations it decided before it was split, which none of them holds.
    void split(const StepTally& at, std::vector<PlainNode> children,
               std::vector<FoundCombination> decided = {});

    // The combinations of the done nodes at the front, in order, now handed on and forgotten.
    std::vector<FoundCombination> takeDecided();
    // The plain count up to which everything is decided: the entry of the first node left.
    const StepTally& decided() const { return nodes_.empty() ? total_ : nodes_.begin()->first; }

    bool waiting() const { return waiting_ > 0; }
    bool finished() const { return nodes_.empty(); }
    // No node waits and none is being worked on: nothing more can come to take.
    bool drained() const { return waiting_ == 0 && working_ == 0; }

private:
    enum class State { Waiting, Working, Done };
    struct Entry {
        State state = State::Waiting;
        PlainNode node;
        std::vector<FoundCombination> found;
    };
    void add(PlainNode node);

    std::map<StepTally, Entry> nodes_;
    StepTally total_;
    int waiting_ = 0;
    int working_ = 0;
};

}  // namespace quorvel
