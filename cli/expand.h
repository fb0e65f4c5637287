// The queue of a run: the keywords, and with expansion the queries that grow
// from them. A query of depth d below the expansion depth brings the query
// followed by a space and each modifier, then each new term that its lookup
// found, then (with tags) each term followed by a space and each of its
// tags, hot ones first: all of depth d + 1. Queries and terms are deduplicated
// across the whole run (by their bytes) and the order is breadth first, in the
// order found, so the same replies always give the same run.
#pragma once

#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "suggest/reply.h"

struct Query {
  std::string text{};     // what is sent, UTF-8
  std::string keyword{};  // the keyword it grew from
  std::string parent{};   // the query it grew from; empty for a keyword
  int depth = 0;
};

struct ExpansionSettings {
  int depth = 0;  // 0: the keywords alone
  std::vector<std::string> modifiers{};
  bool withModifiers = true;  // the query followed by each modifier
  bool withTags = false;      // each term found followed by each of its tags
};

// "a" to "z", then "0" to "9".
[[nodiscard]] std::vector<std::string> DefaultModifiers();

struct ExpansionQueue {
  std::deque<Query> pending;
  std::unordered_set<std::string> queued;  // every query ever queued
};

// Queues each keyword not queued before, at depth 0.
void QueueKeywords(ExpansionQueue& queue,
                   const std::vector<std::string>& keywords);

// Queues what grows from `query` once it has been looked up and found
// `found` (empty when the lookup failed).
void QueueExpansion(ExpansionQueue& queue, const Query& query,
                    const std::vector<Suggestion>& found,
                    const ExpansionSettings& settings);
