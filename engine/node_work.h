// What a worker of the fast search does with one node of the plain enumeration's tree.
#pragma once

#include <optional>
#include <vector>

#include "fast_model.h"
#include "part_search.h"
#include "plain_count.h"
#include "search_frontier.h"

namespace quorvel {

struct NodeOutcome {
    PartVerdict verdict = PartVerdict::Continue;  // Continue: solved; Split: children; Stop
    // In plain order: when solved, all the node's combinations; when split, those of the parts its
    // search had finished, which its children leave out.
    std::vector<FoundCombination> found;
    std::vector<PlainNode> children;  // when split: in plain order
};

// Walks the slots in the plain order while propagation leaves their values settled; at the first
// slot with a choice, searches the rest in free order (PartSearch) and sorts what it finds into the
// plain order. When the check asks for a split, or `splitNow` is set, the node is cut instead at
// that slot into one node per value that propagation keeps; the values it rules out are decided by
// that alone. When the check asks for a share, the node is cut by its search's first branch
// instead: one share per stem or value left, each searched whole in free order, so that the plain
// order costs it nothing. A search given up keeps what it finished: the parts under the values of
// its first branch that it searched to their end are decided, and the children or shares leave
// those values out.
class NodeWork {
public:
    // `shared`: the sums its searches hand to those of other workers, and take from them (none:
    // they learn alone).
    NodeWork(const FastModel& model, const PlainCount& plain, SharedSums* shared = nullptr)
        : model_(model), plain_(plain), part_(model, shared) {}

    template <class Check>
    NodeOutcome process(PlainNode node, bool splitNow, Check&& check) {
        NodeOutcome outcome;
        settle(node);
        if (node.k == plain_.slots()) {
            const Candidate values = valuesOf(node.domains);
            if (!HeldElsewhere::Holds(node.heldElsewhere.get(), values))
                outcome.found.push_back(FoundCombination{node.at, values});
            return outcome;
        }
        std::vector<Candidate> candidates;
        running_ = &node;
        outcome.verdict = splitNow ? PartVerdict::Split : part_.run(node.domains, check, candidates, node.splits == 0);
        running_ = nullptr;
        if (outcome.verdict == PartVerdict::Continue) outcome.found = inPlainOrder(node, candidates);
        if (outcome.verdict == PartVerdict::Split || outcome.verdict == PartVerdict::Share) {
            const bool left = splitNow || keepFinished(node, candidates, outcome.found);
            if (left) outcome.children = outcome.verdict == PartVerdict::Share ? share(node) : split(node);
            outcome.verdict = PartVerdict::Split;
        }
        return outcome;
    }

    // From within a check: shares of the node being searched for the values of its first branch
    // that the search has not begun, or else for those of the shallowest branch below it that has
    // any, which it now leaves to them and goes on with the rest. Nothing is thrown away. Shares
    // from below the first branch hold a box of combinations that the node's domains cannot leave
    // out: the node keeps it among those held elsewhere, for what is cut from it later to drop.
    // Empty when no such value is left.
    std::vector<PlainNode> giveAway();

    // From within a check: the node being searched gives up its first combinations in the plain
    // order, the part under the lowest value of its first slot with a choice, as a node for the
    // caller to search at once, so that the count can move past them. It goes on with the rest
    // and throws nothing away but what it had found in that part. `rest` is the count from which
    // on the node now holds combinations; `front` is empty when propagation rules that part out.
    // None when no slot of the node has a choice left.
    struct FrontPart {
        std::optional<PlainNode> front;
        StepTally rest;
    };
    std::optional<FrontPart> giveUpFront();
    // The same for a node not being searched: `node` is left holding the rest.
    std::optional<FrontPart> cutFront(PlainNode& node) const;

    // A node's value for slot k; meaningful once the node's variable for k is settled.
    int slotValue(const Candidate& values, int k) const {
        return values[static_cast<size_t>(model_.variableOfSlot(k))];
    }

private:
    void settle(PlainNode& node) const;
    bool keepFinished(PlainNode& node, std::vector<Candidate>& candidates, std::vector<FoundCombination>& found) const;
    Candidate valuesOf(const FastModel::Domains& d) const;
    std::vector<FoundCombination> inPlainOrder(const PlainNode& node, std::vector<Candidate>& candidates) const;
    std::vector<PlainNode> split(const PlainNode& node) const;
    std::vector<PlainNode> share(const PlainNode& node) const;
    std::vector<PlainNode> sharesOf(const PlainNode& node, int g, const ValueSet& values) const;
    int rootShareVariable(const PlainNode& node) const;  // for share() of the root

    const FastModel& model_;
    const PlainCount& plain_;
    PartSearch part_;
    PlainNode* running_ = nullptr;  // the node whose search is running
};

}  // namespace quorvel
