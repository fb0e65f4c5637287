/*
 * Builds the breadth-first queue of a run. Keywords enter at depth 0, and each looked-up query
 * adds its modifier variants, its valid new terms and, with tags, its term-plus-tag queries one
 * level deeper. QueueOnce is the only way into the queue. The queued set therefore holds every
 * text ever queued, and each text reaches pending at most once.
 */
#include "cli/expand.h"

#include "cli/input.h"

namespace {

void QueueOnce(ExpansionQueue& queue, Query query) {
  // insert reports false for a text queued before, even if that query has since left pending.
  if (!queue.queued.insert(query.text).second) return;
  queue.pending.push_back(std::move(query));
}

}  // namespace

std::vector<std::string> DefaultModifiers() {
  std::vector<std::string> modifiers;
  for (char c = 'a'; c <= 'z'; ++c) modifiers.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) modifiers.emplace_back(1, c);
  return modifiers;
}

void QueueKeywords(ExpansionQueue& queue,
                   const std::vector<std::string>& keywords) {
  for (const std::string& keyword : keywords) {
    QueueOnce(queue, {.text = keyword, .keyword = keyword, .depth = 0});
  }
}

void QueueExpansion(ExpansionQueue& queue, const Query& query,
                    const std::vector<Suggestion>& found,
                    const ExpansionSettings& settings) {
  // With a depth setting of 2, queries at depth 0 and 1 grow children and those at depth 2 do not.
  if (query.depth >= settings.depth) return;
  const auto child = [&](std::string text) {
    return Query{.text = std::move(text),
                 .keyword = query.keyword,
                 .parent = query.text,
                 .depth = query.depth + 1};
  };
  if (settings.withModifiers) {
    for (const std::string& modifier : settings.modifiers) {
      QueueOnce(queue, child(query.text + " " + modifier));
    }
  }
  for (const Suggestion& suggestion : found) {
    // A term that could not be sent as a keyword is listed, not asked for.
    if (!KeywordProblem(suggestion.term).empty()) continue;
    QueueOnce(queue, child(suggestion.term));
  }
  if (!settings.withTags) return;
  for (const Suggestion& suggestion : found) {
    // Two passes over each term's tags put its hot tags first, and each group keeps its listed
    // order.
    for (const bool hot : {true, false}) {
      for (const Tag& tag : suggestion.tags) {
        if (tag.hot != hot) continue;
        std::string tagged = suggestion.term + " " + tag.title;
        if (!KeywordProblem(tagged).empty()) continue;
        QueueOnce(queue, child(std::move(tagged)));
      }
    }
  }
}
