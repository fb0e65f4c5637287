// What changed between two runs, query by query: for each query answered in
// both, the terms that appeared, vanished, moved in rank and whose number
// changed. A term is the same term when its bytes are the same.
#pragma once

#include <string>
#include <vector>

#include "cli/output.h"
#include "cli/run.h"

struct TermChange {
  enum Kind { kAppeared, kVanished, kMoved, kRenumbered } kind;
  std::string term;
  int rankA = 0, rankB = 0;  // 0: not in that run
  std::string numberA, numberB;
};

struct QueryDiff {
  std::string query;
  std::vector<TermChange> changes;  // appeared, vanished, moved, renumbered
};

// The queries answered in both runs, in the order of run B, each with its
// changes (none when nothing changed).
[[nodiscard]] std::vector<QueryDiff> DiffLookups(
    const std::vector<LookupRecord>& runA,
    const std::vector<LookupRecord>& runB);

// The changed queries in `format`, as UTF-8.
[[nodiscard]] std::string WriteDiff(const std::vector<QueryDiff>& diffs,
                                    OutputFormat format);
