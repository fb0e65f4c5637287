#include "cli/diff.h"

#include <gtest/gtest.h>

namespace {

LookupRecord Answer(std::string query,
                    std::vector<std::pair<std::string, std::string>> terms) {
  LookupRecord record;
  record.query.text = std::move(query);
  record.result.outcome = terms.empty() ? Outcome::kNone : Outcome::kTerms;
  for (auto& [term, number] : terms) {
    record.result.suggestions.push_back({std::move(term), std::move(number)});
  }
  return record;
}

std::string Lines(const std::vector<LookupRecord>& a,
                  const std::vector<LookupRecord>& b) {
  return WriteDiff(DiffLookups(a, b), OutputFormat::kLines);
}

// A term repeated in a reply counts at its first place only; queries that
// one run did not answer are left out; an answer that lost every term shows
// them all vanished.
TEST(DiffLookups, FirstPlacesRepeatsAndQueriesInOneRunOnly) {
  LookupRecord failed = Answer("k3", {});
  failed.result.outcome = Outcome::kNetworkError;
  const std::vector<LookupRecord> a = {
      Answer("k1", {{"x", "1"}, {"y", "2"}, {"x", "9"}}),
      Answer("k2", {{"p", "1"}}),
      Answer("only in a", {{"z", "1"}}),
      Answer("k3", {{"q", "1"}}),
  };
  const std::vector<LookupRecord> b = {
      Answer("k2", {}),
      Answer("k1", {{"y", "2"}, {"y", "5"}, {"x", "1"}, {"w", "3"}}),
      Answer("only in b", {{"z", "1"}}),
      failed,
  };
  EXPECT_EQ(Lines(a, b),
            "k2\n"
            "  - p (1)\n"
            "k1\n"
            "  + w (4)\n"
            "  ~ y: 2 -> 1\n"
            "  ~ x: 1 -> 3\n");
  EXPECT_EQ(DiffLookups(a, b).size(), 2u);
  EXPECT_EQ(Lines(a, a), "");
}

}  // namespace
