#include "node_work.h"

#include <algorithm>

namespace quorvel {

// A switched-off slot has one call below it; an active slot whose variable propagation has fixed
// has one value, within its range (the model's domains never leave it).
void NodeWork::settle(PlainNode& node) const {
    while (node.k < plain_.slots()) {
        const int g = model_.variableOfSlot(node.k);
        int v = 0;
        if (g >= 0) {
            const ValueSet& values = node.domains.values[static_cast<size_t>(g)];
            if (values.size() > 1) return;
            v = values.lowest();
        }
        node.at = plain_.child(node.at, node.k, v);
        ++node.k;
    }
}

Candidate NodeWork::valuesOf(const FastModel::Domains& d) const {
    Candidate c{};
    for (int g = 0; g < model_.variableCount(); ++g)
        c[static_cast<size_t>(g)] = static_cast<std::uint8_t>(d.values[static_cast<size_t>(g)].lowest());
    return c;
}

std::vector<FoundCombination> NodeWork::inPlainOrder(const PlainNode& node, std::vector<Candidate>& candidates) const {
    if (node.heldElsewhere)
        std::erase_if(candidates, [&](const Candidate& c) { return HeldElsewhere::Holds(node.heldElsewhere.get(), c); });
    auto plainLess = [&](const Candidate& a, const Candidate& b) {
        for (int k = node.k; k < plain_.slots(); ++k) {
            if (model_.variableOfSlot(k) < 0) continue;
            const int x = slotValue(a, k), y = slotValue(b, k);
            if (x != y) return x < y;
        }
        return false;
    };
    std::sort(candidates.begin(), candidates.end(), plainLess);
    std::vector<FoundCombination> found;
    found.reserve(candidates.size());
    for (const Candidate& c : candidates)
        found.push_back(FoundCombination{plain_.leaf(node.at, node.k, [&](int j) { return slotValue(c, j); }), c});
    return found;
}

// False when nothing is left for the children.
bool NodeWork::keepFinished(PlainNode& node, std::vector<Candidate>& candidates,
                            std::vector<FoundCombination>& found) const {
    const PartSearch::FirstBranch& first = part_.firstBranch();
    if (first.variable < 0 || first.done.empty()) return true;
    candidates.resize(first.found);
    found = inPlainOrder(node, candidates);
    ValueSet& values = node.domains.values[static_cast<size_t>(first.variable)];
    values.remove(first.done);
    return model_.restrict(node.domains, first.variable);
}

std::vector<PlainNode> NodeWork::split(const PlainNode& node) const {
    const int g = model_.variableOfSlot(node.k);
    std::vector<PlainNode> children;
    node.domains.values[static_cast<size_t>(g)].forEach([&](int v) {
        PlainNode child{plain_.child(node.at, node.k, v), node.k + 1, node.domains, node.splits + 1};
        child.heldElsewhere = node.heldElsewhere;
        if (model_.assign(child.domains, g, v)) children.push_back(std::move(child));
    });
    return children;
}

// The shares of one call have its count: each holds some of its combinations, all after it.
std::vector<PlainNode> NodeWork::share(const PlainNode& node) const {
    const int g = node.splits == 0 ? rootShareVariable(node) : part_.firstBranch().variable;
    if (g < 0) return split(node);
    std::vector<PlainNode> shares = sharesOf(node, g, node.domains.values[static_cast<size_t>(g)]);
    return shares.size() < 2 ? split(node) : shares;
}

// The root is shared out on a variable with many values: of those, the one the search would rather
// branch on (the fewest values for the spread of their terms), or else the root search's first
// branch. Measured on the 24-, 28- and 32-blank templates with letters asked for twice, with the
// root then shared one share per value: the shares of the widest variable took 6, 31 and 55 % more
// work than one search of the whole, those of this one 5 % more to 12 % less, and on 15 cores the
// three ran a fifth to a quarter faster. Shared by stem, the root search's first branch does
// about as well as this one.
int NodeWork::rootShareVariable(const PlainNode& node) const {
    constexpr int EnoughValues = 30;
    int best = part_.firstBranch().variable;
    long long bestSize = 0, bestSpread = 0;  // compared as size / (1 + spread)
    for (int g = 0; g < model_.variableCount(); ++g) {
        const long long size = node.domains.values[static_cast<size_t>(g)].size();
        if (size < EnoughValues) continue;
        const long long spread = model_.termSpread(node.domains, g);
        if (bestSize == 0 || size * (1 + bestSpread) < bestSize * (1 + spread)) {
            best = g;
            bestSize = size;
            bestSpread = spread;
        }
    }
    return best;
}

// One share per stem of `values` for variable g, or per value when they share one. The root too:
// measured on 15 cores, its shares one per value instead gave every thread a part at once, but
// the 24- to 35-blank templates with letters asked for twice made up to a quarter more
// assignments than on one core, where by stem they make about as many; the threads left waiting
// at first get parts handed out by the others soon after (SplitPolicy::shareForIdleAfter).
std::vector<PlainNode> NodeWork::sharesOf(const PlainNode& node, int g, const ValueSet& values) const {
    std::vector<PlainNode> shares;
    ForEachStemOrValue(values, [&](const ValueSet& part) {
        PlainNode child{node.at, node.k, node.domains, node.splits + 1};
        child.heldElsewhere = node.heldElsewhere;
        child.domains.values[static_cast<size_t>(g)] = part;
        if (model_.restrict(child.domains, g)) shares.push_back(std::move(child));
    });
    return shares;
}

std::vector<PlainNode> NodeWork::giveAway() {
    const int g = part_.firstBranch().variable;
    if (running_ == nullptr || g < 0) return {};
    if (const ValueSet rest = part_.giveAwayTheRest(); !rest.empty()) {
        // The search copies the node's domains for each branch and sets the branch's own values,
        // so the values given away can leave them at once; a later cut then leaves them out too.
        running_->domains.values[static_cast<size_t>(g)].remove(rest);
        return sharesOf(*running_, g, rest);
    }
    std::vector<FastModel::Domains> parts;
    std::optional<std::vector<ValueSet>> held = part_.giveAwayBelow(parts);
    if (!held) return {};
    std::vector<PlainNode> shares;
    for (FastModel::Domains& d : parts) {
        shares.push_back(PlainNode{running_->at, running_->k, std::move(d), running_->splits + 1});
        shares.back().heldElsewhere = running_->heldElsewhere;
    }
    running_->heldElsewhere = std::make_shared<const HeldElsewhere>(HeldElsewhere{std::move(*held), running_->heldElsewhere});
    return shares;
}

std::optional<NodeWork::FrontPart> NodeWork::cutFront(PlainNode& node) const {
    FastModel::Domains& box = node.domains;
    if (std::any_of(box.values.begin(), box.values.end(), [](const ValueSet& s) { return s.empty(); }))
        return std::nullopt;  // nothing is left to it
    // The slots that earlier parts cut off have fixed: every combination the node still holds has
    // their values, and the node is now the call below them.
    settle(node);
    if (node.k == plain_.slots()) return std::nullopt;
    const int g = model_.variableOfSlot(node.k);
    ValueSet& values = box.values[static_cast<size_t>(g)];
    const int v = values.lowest();  // settled: there is a higher one, within the slot's range
    FrontPart part{PlainNode{plain_.child(node.at, node.k, v), node.k + 1, box, node.splits + 1},
                   plain_.child(node.at, node.k, v + 1)};
    part.front->heldElsewhere = node.heldElsewhere;
    if (!model_.assign(part.front->domains, g, v)) part.front.reset();
    values.remove(ValueSet::Single(v));
    if (!model_.restrict(box, g)) values = ValueSet{};  // then nothing is left to the node
    return part;
}

std::optional<NodeWork::FrontPart> NodeWork::giveUpFront() {
    if (running_ == nullptr) return std::nullopt;
    std::optional<FrontPart> part = cutFront(*running_);
    if (part) part_.keepWithin(running_->domains.values);
    return part;
}

}  // namespace quorvel
