// One part of the fast search: every combination under a node of the plain enumeration's tree,
// found in whatever order prunes best.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "fast_model.h"

namespace quorvel {

using Candidate = std::array<std::uint8_t, FastModel::MaxVariables>;  // a value per variable

// What the part's caller says at each check: go on, give the part up so that it can be split
// (the work so far is thrown away), or end the run.
enum class PartVerdict { Continue, Split, Stop };

// How often the caller is asked: once per this many assignments.
inline constexpr unsigned AssignmentsPerCheck = 32;

// Depth first over the variables, the one with the fewest values first. Collects into `found`
// every combination that propagation leaves consistent with all variables fixed (true ones among
// them: the caller evaluates each). `check(assignments)` is called every AssignmentsPerCheck
// assignments with the number made so far; the search ends with its verdict when that is not
// Continue (`found` is then incomplete).
class PartSearch {
public:
    explicit PartSearch(const FastModel& model)
        : model_(model), stack_(static_cast<size_t>(model.variableCount()) + 1) {}

    template <class Check>
    PartVerdict run(const FastModel::Domains& d, Check&& check, std::vector<Candidate>& found) {
        assignments_ = 0;
        return solve(d, 0, check, found);
    }

private:
    template <class Check>
    PartVerdict solve(const FastModel::Domains& d, size_t depth, Check& check, std::vector<Candidate>& found) {
        const int best = narrowestOpen(d);
        if (best < 0) {
            Candidate c{};
            for (int g = 0; g < model_.variableCount(); ++g)
                c[static_cast<size_t>(g)] = static_cast<std::uint8_t>(d.values[static_cast<size_t>(g)].lowest());
            found.push_back(c);
            return PartVerdict::Continue;
        }
        FastModel::Domains& child = stack_[depth];
        const ValueSet values = d.values[static_cast<size_t>(best)];
        PartVerdict verdict = PartVerdict::Continue;
        values.forEach([&](int v) {
            if (verdict != PartVerdict::Continue) return;
            if ((++assignments_ % AssignmentsPerCheck) == 0 && (verdict = check(assignments_)) != PartVerdict::Continue)
                return;
            child = d;
            if (model_.assign(child, best, v)) verdict = solve(child, depth + 1, check, found);
        });
        return verdict;
    }

    // The variable with the fewest values among those with a choice, or -1 when none has one.
    int narrowestOpen(const FastModel::Domains& d) const {
        int best = -1;
        int fewest = ValueCount + 1;
        for (int g = 0; g < model_.variableCount(); ++g) {
            const int size = d.values[static_cast<size_t>(g)].size();
            if (size > 1 && size < fewest) {
                fewest = size;
                best = g;
            }
        }
        return best;
    }

    const FastModel& model_;
    std::vector<FastModel::Domains> stack_;  // one node per depth
    std::uint64_t assignments_ = 0;
};

}  // namespace quorvel
