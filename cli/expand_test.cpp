/*
 * Tests the expansion queue. Keywords are deduplicated and keep their order, modifiers come before
 * new terms, growth stops at the configured depth, and depth 0 adds nothing. Texts renders each
 * pending query as text@depth, so one comparison checks both order and level.
 */
#include "cli/expand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Texts(const ExpansionQueue& queue) {
  std::vector<std::string> texts;
  for (const Query& q : queue.pending) {
    texts.push_back(q.text + "@" + std::to_string(q.depth));
  }
  return texts;
}

// Every term gets the number "1", which expansion does not read.
std::vector<Suggestion> Found(std::vector<std::string> terms) {
  std::vector<Suggestion> found;
  for (auto& t : terms) found.push_back({std::move(t), "1"});
  return found;
}

TEST(Expansion, KeywordsAreQueuedOnceInOrder) {
  ExpansionQueue queue;
  QueueKeywords(queue, {"b", "a", "b"});
  EXPECT_EQ(Texts(queue), (std::vector<std::string>{"b@0", "a@0"}));
}

TEST(Expansion, ModifiersThenNewTermsWhileDepthRemains) {
  const ExpansionSettings settings{.depth = 2, .modifiers = {"x", "男"}};
  ExpansionQueue queue;
  QueueKeywords(queue, {"k", "k x"});
  const Query k = queue.pending.front();
  queue.pending.pop_front();
  // "k x" is queued already, "k" is the keyword itself: neither comes again.
  QueueExpansion(queue, k, Found({"k", "k y", "k x", "k y"}), settings);
  // "k x" stays at depth 0, where it entered as a keyword. The modifier "男" gives "k 男", and "k y"
  // is queued once although it was found twice.
  EXPECT_EQ(Texts(queue),
            (std::vector<std::string>{"k x@0", "k 男@1", "k y@1"}));
  const Query& grown = queue.pending.back();
  EXPECT_EQ(grown.keyword, "k");
  EXPECT_EQ(grown.parent, "k");

  // Depth 1 still grows (to depth 2); depth 2 is the last level.
  QueueExpansion(queue, grown, Found({"z"}), settings);
  EXPECT_EQ(Texts(queue).back(), "z@2");
  const std::size_t before = queue.pending.size();
  // The last query is "z" at depth 2, which equals settings.depth, so it adds nothing.
  QueueExpansion(queue, queue.pending.back(), Found({"deeper"}), settings);
  EXPECT_EQ(queue.pending.size(), before);
}

TEST(Expansion, NoExpansionAtDepthZero) {
  ExpansionQueue queue;
  QueueKeywords(queue, {"k"});
  const Query k = queue.pending.front();
  queue.pending.pop_front();
  QueueExpansion(queue, k, Found({"t"}),
                 {.depth = 0, .modifiers = DefaultModifiers()});
  EXPECT_TRUE(queue.pending.empty());
  // The 26 letters plus the 10 digits make 36 modifiers.
  EXPECT_EQ(DefaultModifiers().size(), 36u);
  EXPECT_EQ(DefaultModifiers().front(), "a");
  EXPECT_EQ(DefaultModifiers().back(), "9");
}

}  // namespace
