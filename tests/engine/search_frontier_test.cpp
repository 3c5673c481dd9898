#include "search_frontier.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

PlainNode NodeAt(std::uint64_t at, int k) { return PlainNode{StepTally(at), k, {}}; }

// A node that gave up its first part holds nothing before the count its entry moved to: what it
// later hands out, whether shares for waiting threads or the nodes it is split into, enters there
// too, so that the decided count never goes back.
TEST(SearchFrontier, WhatANodeHandsOutAfterGivingUpItsFrontNeverComesBeforeIt) {
    SearchFrontier frontier(NodeAt(1, 0), StepTally(1000));
    std::optional<SearchFrontier::Taken> root = frontier.take();
    ASSERT_TRUE(root);
    SearchFrontier::Key key = root->key;
    std::optional<PlainNode> front = NodeAt(2, 1);
    const std::optional<SearchFrontier::Key> frontKey = frontier.giveUpFront(key, StepTally(100), front);
    ASSERT_TRUE(frontKey);
    EXPECT_EQ(frontier.decided(), StepTally(2));
    frontier.finish(*frontKey, {});
    EXPECT_TRUE(frontier.takeDecided().empty());
    EXPECT_EQ(frontier.decided(), StepTally(100));

    // Shares and split children name the call they come from (count 1), not where they start.
    std::vector<PlainNode> shares;
    shares.push_back(NodeAt(1, 0));
    frontier.addShares(key, std::move(shares));
    EXPECT_EQ(frontier.decided(), StepTally(100));
    std::optional<SearchFrontier::Taken> share = frontier.take();
    ASSERT_TRUE(share);
    EXPECT_EQ(share->key.at, StepTally(100));
    std::vector<PlainNode> children;
    children.push_back(NodeAt(1, 0));
    children.push_back(NodeAt(200, 1));
    frontier.split(share->key, std::move(children));
    EXPECT_EQ(frontier.decided(), StepTally(100));
    frontier.split(key, {});
    std::optional<SearchFrontier::Taken> first = frontier.take();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->key.at, StepTally(100));
    std::optional<SearchFrontier::Taken> second = frontier.take();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->key.at, StepTally(200));
}

}  // namespace
}  // namespace quorvel
