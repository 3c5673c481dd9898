// The nodes of the plain enumeration's tree that the fast search has yet to finish or hand on,
// in the plain enumeration's order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "fast_model.h"
#include "part_search.h"
#include "step_tally.h"

namespace quorvel {

// Boxes of combinations (one set of values per variable) that other nodes hold, though they lie
// within a node's domains: a share cut from deep within a node's search holds the combinations of
// a box that the node's domains cannot leave out. The node and what is later cut from it drop
// what they find there. A list that is never changed, so that nodes cut from one another share it.
struct HeldElsewhere {
    std::vector<ValueSet> box;
    std::shared_ptr<const HeldElsewhere> next;

    static bool Holds(const HeldElsewhere* list, const Candidate& c) {
        for (; list != nullptr; list = list->next.get()) {
            bool inside = true;
            for (size_t g = 0; g < list->box.size() && inside; ++g) inside = list->box[g].contains(c[g]);
            if (inside) return true;
        }
        return false;
    }
};

// A call SearchFrom(k) of the plain enumeration, named by the count at its entry, with the domains
// that its settled slots leave after propagation; or a share of one, whose domains leave out some
// of the call's combinations (its other shares hold them).
struct PlainNode {
    StepTally at;
    int k = 0;
    FastModel::Domains domains;
    int splits = 0;  // how many of its ancestors were split or shared out
    std::uint64_t serial = 0;  // set by the frontier: tells shares of one call apart
    std::shared_ptr<const HeldElsewhere> heldElsewhere{};
};

// A combination that propagation keeps, with the count at which the plain search evaluates it.
struct FoundCombination {
    StepTally at;
    Candidate values;
};

// Each node is waiting, being worked on, or done with its combinations found; a node that is split
// or shared out gives way to its children or shares. Since a node's count is the plain count at
// its entry, and every combination it holds comes after it, the map's order is the plain order of
// the entries, and everything before the first node is decided. Not thread-safe: the caller holds
// one lock around every call.
class SearchFrontier {
public:
    SearchFrontier(PlainNode root, StepTally total) : total_(std::move(total)) { add(std::move(root)); }

    // What names a node taken, for finish() and split(): its count, or once its first part was
    // cut off, the count from which on it holds combinations.
    struct Key {
        StepTally at;
        std::uint64_t serial = 0;
        bool operator<(const Key& o) const { return at < o.at || (at == o.at && serial < o.serial); }
    };
    static Key KeyOf(const PlainNode& node) { return Key{node.at, node.serial}; }

    // The earliest waiting node, now being worked on, and the key it is taken as; none when no
    // node waits.
    struct Taken {
        Key key;
        PlainNode node;
    };
    std::optional<Taken> take();
    // The node taken as `key` is done with these combinations, in plain order.
    void finish(const Key& key, std::vector<FoundCombination> found);
    // The node taken as `key` stands for these nodes (possibly none) from now on, and for the
    // combinations it decided before it was split, which none of them holds.
    void split(const Key& key, std::vector<PlainNode> children,
               std::vector<FoundCombination> decided = {});

    // The node taken as `key` gives its first combinations to `front` (none: there are none), and
    // from now on holds only combinations from the count `rest` on; `key` becomes its new key.
    // The front is taken at once, by the caller: returns its key.
    std::optional<Key> giveUpFront(Key& key, const StepTally& rest, std::optional<PlainNode>& front);
    // Cuts the first part off every waiting node in front, as `cut(node)` says (a
    // NodeWork::FrontPart, or none), so that the count can move past them too.
    template <class Cut>
    void cutWaitingInFront(Cut&& cut) {
        std::vector<Key> front;
        for (const auto& [key, entry] : nodes_) {
            if (!(key.at == nodes_.begin()->first.at)) break;
            if (entry.state == State::Waiting) front.push_back(key);
        }
        for (const Key& key : front) {
            auto node = nodes_.extract(key);
            auto part = cut(node.mapped().node);
            if (!part) {
                nodes_.insert(std::move(node));
                continue;
            }
            if (part->front) add(std::move(*part->front));
            const std::vector<ValueSet>& rest = node.mapped().node.domains.values;
            if (std::any_of(rest.begin(), rest.end(), [](const ValueSet& s) { return s.empty(); })) {
                --waiting_;  // nothing is left to it
                continue;
            }
            node.key() = Key{part->rest, ++serials_};
            node.mapped().node.serial = node.key().serial;
            nodes_.insert(std::move(node));
        }
    }
    // The same if that node comes before the node taken as `key`.
    std::optional<Taken> takeBefore(const Key& key);
    // More nodes for the node being worked on as `key`, which leaves their combinations to them.
    void addShares(const Key& key, std::vector<PlainNode> shares);
    // The decided combinations at the front, in order, now handed on and forgotten.
    std::vector<FoundCombination> takeDecided();
    // Whether the node taken as `key` holds the count back: it enters at the decided count.
    bool inFront(const Key& key) const { return !nodes_.empty() && !(nodes_.begin()->first.at < key.at); }
    // The plain count up to which everything is decided: the entry of the first node left.
    const StepTally& decided() const { return nodes_.empty() ? total_ : nodes_.begin()->first.at; }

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
        bool combination = false;  // one decided combination, at its own count
    };
    // A node cut from one that gave up its first part enters at that one's key, if later than
    // its own count: it holds nothing before it, and the count must not go back to it.
    void add(PlainNode node, const StepTally& from = StepTally());
    void addCombination(FoundCombination found);
    std::optional<Taken> takeBefore(const std::optional<Key>& key);

    std::map<Key, Entry> nodes_;
    std::uint64_t serials_ = 0;
    StepTally total_;
    int waiting_ = 0;
    int working_ = 0;
};

}  // namespace quorvel
