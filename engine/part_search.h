// One part of the fast search: every combination under a node of the plain enumeration's tree,
// found in whatever order prunes best.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "fast_model.h"
#include "shared_sums.h"

namespace quorvel {

using Candidate = std::array<std::uint8_t, FastModel::MaxVariables>;  // a value per variable

// What the part's caller says at each check: go on, give the part up so that it can be split in
// the plain order or shared out in its own (what its first branch finished is kept, the rest of
// the work so far is thrown away), or end the run.
enum class PartVerdict { Continue, Split, Share, Stop };

// How often the caller is asked: once per this many assignments.
inline constexpr unsigned AssignmentsPerCheck = 32;

// The number words that share a stem (twenty to twenty-nine; thirteen to nineteen; ten to
// twelve; one to nine) share most of their letters, so one propagation over a stem narrows
// every count that the variable's word adds to nearly as much as a value would. Measured on
// the templates of 17 and more counted things: branching on a stem before the values within
// it takes a quarter to half the assignments and time of branching on values alone, and the
// repeated-letter templates gain most.
inline constexpr int StemCount = 12;
constexpr int StemOf(int v) { return v < 10 ? 0 : v < 13 ? 1 : v < 20 ? 2 : v / 10 + 1; }
inline constexpr std::array<ValueSet, StemCount> Stems = [] {
    std::array<ValueSet, StemCount> stems{};
    for (int v = 0; v < ValueCount; ++v) stems[static_cast<size_t>(StemOf(v))].insert(v);
    return stems;
}();
// Looked up rather than worked out: the branching asks for the stems of every variable at every
// node, and the processor seldom foresaw how the comparisons would go.
inline constexpr std::array<std::uint8_t, ValueCount> StemTable = [] {
    std::array<std::uint8_t, ValueCount> stems{};
    for (int v = 0; v < ValueCount; ++v) stems[static_cast<size_t>(v)] = static_cast<std::uint8_t>(StemOf(v));
    return stems;
}();
inline int StemsIn(const ValueSet& values) {
    // Most sets deep in the search lie within one stem; the stems are runs of values.
    if (values.empty()) return 0;
    if (StemTable[static_cast<size_t>(values.lowest())] == StemTable[static_cast<size_t>(values.highest())]) return 1;
    int n = 0;
    for (const ValueSet& stem : Stems) n += stem.meets(values);
    return n;
}
// Calls f with the values of each stem in turn, lowest first, or with each value when they all
// share one.
template <class F>
void ForEachStemOrValue(const ValueSet& values, F&& f) {
    if (StemsIn(values) > 1) {
        for (const ValueSet& stem : Stems) {
            ValueSet part = values;
            part.intersect(stem);
            if (!part.empty()) f(part);
        }
    } else {
        values.forEach([&](int v) { f(ValueSet::Single(v)); });
    }
}

// Depth first over the variables, the one with the fewest values for the spread of its terms
// first; a variable whose values have several stems is narrowed to each stem before its values
// are tried (each narrowing counts as an assignment). Collects into `found` every combination that
// propagation leaves consistent with all variables fixed (true ones among them: the caller
// evaluates each). `check(assignments)` is called every AssignmentsPerCheck
// assignments with the number made so far; the search ends with its verdict when that is not
// Continue (`found` is then incomplete).
class PartSearch {
public:
    // The search learns lanes in a copy of the model of its own, made when it first learns one,
    // and after the model's keepLanesAfter() nodes keeps only the pair lanes that pruned most in
    // them (see FastModel); the domains it is given and those it hands out are those of `model`.
    // With `shared`, it offers the lanes that last and takes up those that other searches of the
    // model offer.
    explicit PartSearch(const FastModel& model, SharedSums* shared = nullptr)
        : whole_(&model),
          model_(&model),
          shared_(shared),
          chooseLanesAfter_(model.keepLanesAfter()),
          // A search that chooses its lanes later than that ranks none, so that the two counts
          // never share use_.
          rankLearnedFrom_(model.rankLearnedAfter() == 0 || model.rankLearnedAfter() <= chooseLanesAfter_
                               ? ~std::uint64_t{0}
                               : model.rankLearnedAfter()),
          stack_(2 * static_cast<size_t>(model.variableCount()) + 1),
          branches_(stack_.size() + 1),
          boxSeen_(stack_.size(), 0) {}

    // `widestFirst`: the first branch is on the variable with the most values. Measured on the
    // whole template's root, where the widest counts are the E's and the vowels: a third less work
    // on the templates of 17 and more letters with the vowels, about the same on the others. Below
    // the root the rule of nextToBranchOn is far better.
    template <class Check>
    PartVerdict run(const FastModel::Domains& d, Check&& check, std::vector<Candidate>& found,
                    bool widestFirst = false) {
        assignments_ = 0;
        first_ = FirstBranch{};
        branches_[0] = Branch{};
        path_ = 0;
        box_ = nullptr;
        found_ = &found;
        root_ = d;
        if (own_) {
            own_->narrowLanes(root_);
            own_->adoptLearned(root_);  // the given domains know no learned lanes
        }
        const PartVerdict verdict = solve(root_, 0, check, found, widestFirst);
        found_ = nullptr;
        return verdict;
    }

    // What the last run's first branch decided before the run ended: the variable it branched on
    // (-1: none), the values whose parts it searched to their end, and how many of the found
    // combinations those parts hold (the first ones).
    struct FirstBranch {
        int variable = -1;
        ValueSet done;
        size_t found = 0;
    };
    const FirstBranch& firstBranch() const { return first_; }

    // From within a check: the first branch's values not yet begun, which the run now leaves out
    // (another part is to search them). Empty before the first branch is known.
    ValueSet giveAwayTheRest() { return branches_[0].giveAwayTheRest(); }

    // From within a check, for when the first branch has no value left to give: the values not
    // yet begun of the shallowest branch below it on the search's path that has any, which the
    // run now leaves out. `parts` gets the domains of one part per stem or value of them,
    // propagated (those that propagation keeps). The result is a box, one set of values per
    // variable: within what the run keeps to (see keepWithin), the combinations it holds are those
    // of the parts. None when every branch on the path is in its last part.
    std::optional<std::vector<ValueSet>> giveAwayBelow(std::vector<FastModel::Domains>& parts) {
        for (size_t depth = 1; depth <= path_; ++depth) {
            Branch& branch = branches_[depth];
            const ValueSet rest = branch.giveAwayTheRest();
            if (rest.empty()) continue;
            // The node the branch was made from, settled before the box came or within it.
            const FastModel::Domains& from = stack_[depth - 1];
            const auto g = static_cast<size_t>(branch.variable);
            std::vector<ValueSet> held = from.values;
            held[g] = rest;
            ForEachStemOrValue(rest, [&](const ValueSet& part) {
                FastModel::Domains d = from;
                d.values[g] = part;
                if (box_ == nullptr ? model_->restrict(d, branch.variable) : model_->restrict(d, branch.variable, *box_)) {
                    if (own_) model_->widenLanes(d, *whole_);  // for whoever searches it, with lanes of their own
                    parts.push_back(std::move(d));
                }
            });
            return held;
        }
        return std::nullopt;
    }

    // From within a check: the run leaves out from now on every combination outside `box` (a
    // narrowing of the domains it was given, one set of values per variable, which must outlive
    // the run), and drops those it found there: another part is to search them. What it found
    // within the box, and what it has yet to search there, it keeps.
    void keepWithin(const std::vector<ValueSet>& box) {
        box_ = &box;
        ++boxVersion_;
        const auto outside = [&box](const Candidate& c) {
            for (size_t g = 0; g < box.size(); ++g)
                if (!box[g].contains(c[g])) return true;
            return false;
        };
        std::vector<Candidate>& found = *found_;
        const auto firstKept = std::count_if(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(first_.found),
                                             [&](const Candidate& c) { return !outside(c); });
        found.erase(std::remove_if(found.begin(), found.end(), outside), found.end());
        first_.found = static_cast<size_t>(firstKept);
    }

private:
    template <class Check>
    PartVerdict solve(const FastModel::Domains& d, size_t depth, Check& check, std::vector<Candidate>& found,
                      bool widestFirst = false) {
        const int best = widestFirst ? widest(d) : nextToBranchOn(d);
        if (best < 0) {
            Candidate c{};
            for (int g = 0; g < model_->variableCount(); ++g)
                c[static_cast<size_t>(g)] = static_cast<std::uint8_t>(d.values[static_cast<size_t>(g)].lowest());
            found.push_back(c);
            return PartVerdict::Continue;
        }
        if (++nodes_ == chooseLanesAfter_) chooseLanes(depth);
        if (nodes_ == rankLearnedFrom_) {
            use_ = FastModel::LaneUse{};
            use_.countFrom = model_->learnedLane(0);
        }
        if (shared_ != nullptr && whole_->adoptSharedEvery() > 0 && nodes_ % whole_->adoptSharedEvery() == 0)
            adoptShared(depth);
        if (nodes_ % LearnEvery == 0 && valuesWithChoice_ <= WalkValuesAtMost && learn(d, depth))
            return PartVerdict::Continue;
        FastModel::Domains& child = stack_[depth];
        const ValueSet values = d.values[static_cast<size_t>(best)];
        if (depth == 0) first_.variable = best;
        Branch& here = branches_[depth];
        here = Branch{best, values, {}, {}};
        PartVerdict verdict = PartVerdict::Continue;
        // One branch per stem, or per value once the variable's values share one.
        const auto branch = [&](const ValueSet& part) {
            if (verdict != PartVerdict::Continue) return;
            if (part.meets(here.givenAway)) return;
            here.started.unite(part);
            path_ = depth;
            if ((++assignments_ % AssignmentsPerCheck) == 0 && (verdict = check(assignments_)) != PartVerdict::Continue)
                return;
            // The last branch takes the node's own domains: nothing reads them once it has begun,
            // since the branch then has no value left to give away.
            if (part.highest() == values.highest()) {
                FastModel::Domains& own = depth == 0 ? root_ : stack_[depth - 1];
                std::swap(child, own);
                own.values.clear();  // left for the next node there to fill (see install)
            } else {
                child.branchFrom(d);  // d stays as it is until its last branch
            }
            child.values[static_cast<size_t>(best)] = part;
            FastModel::LaneUse* const use = nodes_ < chooseLanesAfter_ || nodes_ >= rankLearnedFrom_ ? &use_ : nullptr;
            // The domains above were settled before the box came, or within it; only the first
            // need narrowing to it, and their branches once each.
            bool kept = false;
            if (box_ == nullptr) {
                kept = model_->restrict(child, best, use);
            } else if (depth > 0 && boxSeen_[depth - 1] == boxVersion_) {
                child.values[static_cast<size_t>(best)].intersect((*box_)[static_cast<size_t>(best)]);
                kept = model_->restrict(child, best, use);
            } else {
                kept = model_->restrict(child, best, *box_, use);
            }
            boxSeen_[depth] = boxVersion_;
            if (kept) verdict = solve(child, depth + 1, check, found);
            if (depth == 0 && verdict == PartVerdict::Continue) {
                first_.done.unite(part);
                first_.found = found.size();
            }
        };
        ForEachStemOrValue(values, branch);
        return verdict;
    }

    // Measured on the 22- to 28-blank templates with letters asked for twice and on 18 templates
    // of the other kinds, one core: looking at one node in 8 took a tenth longer in all, one in 32
    // about as long.
    static constexpr std::uint64_t LearnEvery = 16;
    // Nor at a node whose variables with a choice hold more values than this in all: its walk
    // seldom finds a sum and takes longest. On the slowest template of 28 blanks, one walk in 19
    // found one there against one in 8 below, for nearly a quarter of the walks' time. Counted in
    // instructions on one core, leaving those out took 241 long templates of every kind to 0.98
    // of what they took by their geometric mean (0.96 in all), the 60 longest of them to 0.96 and
    // the 12 longest to 0.94; 110 to 160 values did about as well (0.96 to 0.98 on the 60, as the
    // sums learned instead scatter), 100 and 80 worse (0.99 and 1.04 on 39 templates). Walking
    // the next node instead, or at one node in 8 where a node holds at most 60 or 80 values,
    // did less well (0.98, 0.97 and 0.98 on the 60).
    static constexpr int WalkValuesAtMost = 140;

    // Whether a sum of the equations proves the node at `depth` (domains d) empty; the sum then
    // takes the place of a learned lane (see replacedLane), and the domains of the search's path
    // learn it.
    bool learn(const FastModel::Domains& d, size_t depth) {
        if (model_->learnedLaneCount() == 0) return false;
        std::optional<std::vector<int>> weights = model_->findSeparatingSum(d, scratch_);
        if (!weights) return false;
        if (std::find(learned_.begin(), learned_.end(), *weights) == learned_.end()) {
            const int slot = replacedLane();
            if (install(slot, std::move(*weights), depth)) {
                if (nodes_ >= rankLearnedFrom_) {
                    for (int k = 0; k < model_->learnedLaneCount(); ++k) use_.pruned[model_->learnedLane(k)] /= 2;
                    use_.pruned[model_->learnedLane(slot)] = 0;
                }
                offerLasting();
            }
        }
        return true;
    }

    // Makes learned lane `slot` the sum with `weights` in the search's own model, and the domains
    // of its path, the node at `depth` and those above it, learn it; false (nothing changed) when
    // the lane cannot hold it.
    bool install(int slot, std::vector<int> weights, size_t depth) {
        if (!own_) {
            own_ = std::make_unique<FastModel>(*model_);
            model_ = own_.get();
        }
        if (!own_->learnLane(slot, weights)) return false;
        const auto count = static_cast<size_t>(model_->learnedLaneCount());
        learned_.resize(count);
        learnedAt_.resize(count, 0);
        learned_[static_cast<size_t>(slot)] = std::move(weights);
        learnedAt_[static_cast<size_t>(slot)] = ++learnings_;
        // Domains that a last branch took over hold nothing (see solve).
        if (!root_.values.empty()) model_->summariseLearned(root_, slot);
        for (size_t k = 0; k < depth; ++k)
            if (!stack_[k].values.empty()) model_->summariseLearned(stack_[k], slot);
        return true;
    }

    // Offers the lanes that have just stayed in place for the model's offerLearnedAfter()
    // learnings. Measured on 15 cores against offering none: the 32- and 35-blank templates with
    // letters asked for twice took 0.81 to 0.93 times the assignments, 38 others of 28 to 40
    // blanks 0.91 to 0.94 times in all. Offering after 20 or 30 learnings did no better than
    // none, after 80 or 100 less well than after 50; offering every sum learned, or handing a
    // share the sums of the search it was cut from, did no better than none either.
    void offerLasting() const {
        const std::uint64_t after = whole_->offerLearnedAfter();
        if (shared_ == nullptr || after == 0) return;
        for (size_t k = 0; k < learnedAt_.size(); ++k)
            if (learnedAt_[k] > 0 && learnings_ - learnedAt_[k] == after) shared_->offer(learned_[k], this);
    }

    // Takes up the sums that other searches offered since the last look, in place of the lanes
    // the next learnings would replace. Such a sum has proved itself elsewhere: once lanes are
    // ranked it starts level with the lane that narrowed most here, rather than next to go.
    void adoptShared(size_t depth) {
        if (model_->learnedLaneCount() == 0) return;
        for (std::vector<int>& weights : shared_->since(sharedSeen_, this)) {
            if (std::find(learned_.begin(), learned_.end(), weights) != learned_.end()) continue;
            const int slot = replacedLane();
            if (!install(slot, std::move(weights), depth) || nodes_ < rankLearnedFrom_) continue;
            std::uint32_t most = 0;
            for (int k = 0; k < model_->learnedLaneCount(); ++k) most = std::max(most, use_.pruned[model_->learnedLane(k)]);
            use_.pruned[model_->learnedLane(slot)] = most;
        }
    }

    // Which learned lane a new sum replaces. At first the oldest. A few of the sums keep pruning
    // long after they were learned while most soon stop, so once the search has run for a while
    // it counts what each learned lane narrows, halves the counts at every learning so that the
    // recent ones weigh most, and replaces the lane that narrowed least (the oldest of those).
    // Counted in instructions on 67 templates of every kind, one core, against the oldest always:
    // 0.81 times as many on the 28-blank template, 0.83 on eight others of 28 blanks, 0.76 and
    // 0.92 on the 24- and 22-blank ones, 0.98 to 1.02 on the other kinds (the counting costs
    // about 3 %). Ranking from the start took 3 to 4 % more on the 17 letters with the vowels;
    // keeping three quarters of the counts rather than half, 0.82 and 0.83 on the 28-blank ones.
    int replacedLane() {
        const int count = model_->learnedLaneCount();
        if (nodes_ < rankLearnedFrom_) return static_cast<int>(learnings_ % static_cast<std::uint64_t>(count));
        use_.pruned.resize(std::max(use_.pruned.size(), model_->learnedLane(count)), 0);
        learnedAt_.resize(static_cast<size_t>(count), 0);
        int least = 0;
        for (int k = 1; k < count; ++k) {
            const auto at = static_cast<size_t>(k), leastAt = static_cast<size_t>(least);
            const std::uint32_t narrowed = use_.pruned[model_->learnedLane(k)], fewest = use_.pruned[model_->learnedLane(least)];
            if (narrowed < fewest || (narrowed == fewest && learnedAt_[at] < learnedAt_[leastAt])) least = k;
        }
        return least;
    }

    // The search's own model keeps from now on only the lanes that pruned most so far; the
    // domains of its path, the node at `depth` and those above it, are laid out for it.
    void chooseLanes(size_t depth) {
        std::optional<FastModel> cut = model_->keepingLanes(use_);
        use_ = FastModel::LaneUse{};
        if (!cut) return;
        own_ = std::make_unique<FastModel>(std::move(*cut));
        model_ = own_.get();
        // Each node gets its own rows before any is laid out anew: the nodes below share theirs.
        if (!root_.values.empty()) root_.flatten();
        for (size_t k = 0; k < depth; ++k)
            if (!stack_[k].values.empty()) stack_[k].flatten();
        if (!root_.values.empty()) model_->narrowLanes(root_);
        for (size_t k = 0; k < depth; ++k)
            if (!stack_[k].values.empty()) model_->narrowLanes(stack_[k]);
    }

    // Among the variables with a choice, the one with the fewest values for how widely they still
    // spread the counts (a value fixed there settles the most), or -1 when none has a choice.
    // Measured: against the fewest values alone, this cuts the work on the templates of 16 and more
    // counted things two to four times. The spread counts from 5 rather than 1, so that the
    // smallest spreads weigh less: counted in instructions on 67 templates of every kind, one core,
    // 0.98 times as many by their geometric mean, 0.93 to 0.96 on the kind with 2 to 5 repeated
    // letters and the 24- to 28-blank ones; counting from 2 to 10, 0.98 to 1.0.
    static constexpr long long SpreadFrom = 5;
    int nextToBranchOn(const FastModel::Domains& d) {
        model_->choiceFigures(d, figures_);
        valuesWithChoice_ = 0;
        int best = -1;
        long long bestSize = 1, bestSpread = 0;  // compared as size / (SpreadFrom + spread)
        for (int g = 0; g < model_->variableCount(); ++g) {
            long long size = figures_.values[static_cast<size_t>(g)];
            if (size < 2) continue;
            valuesWithChoice_ += static_cast<int>(size);
            const ValueSet& values = d.values[static_cast<size_t>(g)];
            // A variable split by stems has as many branches as stems, each worth about two and a
            // half values' work, unless it has fewer values. Counted in instructions, which are
            // the same from run to run, on 67 templates of every kind, one core: three values
            // took 1.05 to 1.07 times as many (by their geometric mean), two to two and a half
            // about the same as each other. Against three, two and a half left the kind with 2 to
            // 5 repeated letters about even (0.92 on six templates, 1.03 on eight others), the
            // kind with the consonants too, and took 5 to 12 % off the rest.
            if (const int stems = StemsIn(values); stems > 1) size = std::min<long long>(size, 5 * stems / 2);
            const long long spread = figures_.spread[static_cast<size_t>(g)];
            if (best < 0 || size * (SpreadFrom + bestSpread) < bestSize * (SpreadFrom + spread)) {
                best = g;
                bestSize = size;
                bestSpread = spread;
            }
        }
        return best;
    }

    int widest(const FastModel::Domains& d) {
        int best = -1, bestSize = 1;
        valuesWithChoice_ = 0;
        for (int g = 0; g < model_->variableCount(); ++g) {
            const int size = d.values[static_cast<size_t>(g)].size();
            if (size > 1) valuesWithChoice_ += size;
            if (size > bestSize) {
                best = g;
                bestSize = size;
            }
        }
        return best;
    }

    // One branch of the search's path: its variable, its values, those begun, and those it is not
    // to take.
    struct Branch {
        int variable = -1;
        ValueSet values, started, givenAway;
        ValueSet giveAwayTheRest() {
            ValueSet rest = values;
            rest.remove(started);
            rest.remove(givenAway);
            givenAway.unite(rest);
            return rest;
        }
    };

    const FastModel* whole_;           // the one given
    const FastModel* model_;           // whole_, or own_ once this search has learned or chosen
    std::unique_ptr<FastModel> own_;
    SharedSums* shared_;               // none: the search learns alone
    size_t sharedSeen_ = 0;            // how many of shared_'s sums it has looked at
    std::uint64_t chooseLanesAfter_;
    FastModel::LaneUse use_;           // until the lanes are chosen, and of the learned lanes once ranked
    std::uint64_t rankLearnedFrom_;    // the node from which the learned lanes are ranked
    FastModel::Domains root_;          // the domains given to the run, laid out for model_
    FastModel::SeparationScratch scratch_;
    FastModel::ChoiceFigures figures_;  // for nextToBranchOn
    int valuesWithChoice_ = 0;          // in the variables with a choice, as the branching found them
    std::vector<std::vector<int>> learned_;  // the weights of each learned lane
    std::vector<std::uint64_t> learnedAt_;   // and when it was learned (0: never), counted in learnings_
    std::uint64_t learnings_ = 0;
    std::uint64_t nodes_ = 0;                // nodes looked at, for when to learn
    // One node per depth: a variable is branched on at most twice, by stem and by value.
    std::vector<FastModel::Domains> stack_;
    std::vector<Branch> branches_;  // per depth, of the path to the node being searched
    size_t path_ = 0;               // the depth of the branch being taken
    std::uint64_t assignments_ = 0;
    FirstBranch first_;
    std::vector<Candidate>* found_ = nullptr;  // the running search's
    // What the search keeps within (none: all it was given), and a version per change of it: the
    // one each node of the stack was last narrowed to.
    const std::vector<ValueSet>* box_ = nullptr;
    std::uint64_t boxVersion_ = 0;
    std::vector<std::uint64_t> boxSeen_;
};

}  // namespace quorvel
