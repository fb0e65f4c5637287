/*
 * Compares two runs' answers query by query and renders what changed. DiffLookups pairs each query
 * answered in run B with the first answered record of the same query in run A. For each pair,
 * Changes builds two Places indexes that give each term its first rank. It then returns the
 * changes grouped as appeared, vanished, moved and renumbered. WriteDiff renders the result as
 * indented lines, as TSV or CSV rows, or as one JSON object per changed query. Terms match by
 * their bytes, ranks count from 1, and 0 means the term is absent from that run.
 */
#include "cli/diff.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "cli/json_value.h"

namespace {

// The view and the pointer refer into a LookupResult, which must outlive the Places built from it.
struct Placed {
  std::string_view term;
  int rank;
  const std::string* number;
};

// The first place of each term in a reply, by the term's bytes. A reply
// holds a few terms and a diff compares thousands of them: a sorted vector
// costs one allocation where a hash map costs one a term.
class Places {
 public:
  explicit Places(const LookupResult& result) {
    places_.reserve(result.suggestions.size());
    int rank = 0;
    for (const Suggestion& s : result.suggestions) {
      // Ranks start at 1 so that 0 stays free to mean "not in that run" in TermChange.
      places_.push_back({s.term, ++rank, &s.number});
    }
    // Sorting by term and then by rank puts a repeated term's first place ahead of its repeats.
    // For example, x at ranks 1 and 3 sorts as (x,1),(x,3), so the lower_bound in Find lands on
    // rank 1.
    std::sort(places_.begin(), places_.end(),
              [](const Placed& x, const Placed& y) {
                return x.term != y.term ? x.term < y.term : x.rank < y.rank;
              });
  }
  [[nodiscard]] const Placed* Find(std::string_view term) const {
    const auto at = std::lower_bound(
        places_.begin(), places_.end(), term,
        [](const Placed& p, std::string_view t) { return p.term < t; });
    // The result is nullptr when no entry has exactly these bytes.
    return at != places_.end() && at->term == term ? &*at : nullptr;
  }

 private:
  std::vector<Placed> places_;
};

std::vector<TermChange> Changes(const LookupResult& a, const LookupResult& b) {
  const Places placesA(a);
  const Places placesB(b);
  std::vector<TermChange> appeared, vanished, moved, renumbered;
  int rankB = 0;
  for (const Suggestion& s : b.suggestions) {
    ++rankB;
    // Find cannot return null here, because placesB was built from b. It returns the first place,
    // so a later repeat of the same term has a different rank and is skipped.
    if (placesB.Find(s.term)->rank != rankB) continue;  // a repeat
    const Placed* was = placesA.Find(s.term);
    if (was == nullptr) {
      appeared.push_back(
          {TermChange::kAppeared, s.term, 0, rankB, "", s.number});
      continue;
    }
    // A term that both moved and changed its number is recorded in both lists.
    if (was->rank != rankB) {
      moved.push_back({TermChange::kMoved, s.term, was->rank, rankB,
                       *was->number, s.number});
    }
    if (*was->number != s.number) {
      renumbered.push_back({TermChange::kRenumbered, s.term, was->rank, rankB,
                            *was->number, s.number});
    }
  }
  int rankA = 0;
  for (const Suggestion& s : a.suggestions) {
    ++rankA;
    // Only a term's first occurrence in A counts, and only when B lacks the term entirely.
    if (placesA.Find(s.term)->rank == rankA &&
        placesB.Find(s.term) == nullptr) {
      vanished.push_back(
          {TermChange::kVanished, s.term, rankA, 0, s.number, ""});
    }
  }
  // The groups are joined in a fixed order: appeared, vanished, moved, renumbered.
  std::vector<TermChange> all = std::move(appeared);
  for (auto* part : {&vanished, &moved, &renumbered}) {
    all.insert(all.end(), part->begin(), part->end());
  }
  return all;
}

// These names fill the change column of the rows, where a renumbered term is written as "number".
const char* KindName(TermChange::Kind kind) {
  switch (kind) {
    case TermChange::kAppeared:
      return "appeared";
    case TermChange::kVanished:
      return "vanished";
    case TermChange::kMoved:
      return "moved";
    case TermChange::kRenumbered:
      break;
  }
  return "number";
}

// A rank of 0, meaning absent from that run, becomes an empty field.
std::string Rank(int rank) { return rank == 0 ? "" : std::to_string(rank); }

// Queries without changes are left out, and each change becomes one indented line marked +, -, ~
// or #.
std::string Lines(const std::vector<QueryDiff>& diffs) {
  std::string out;
  for (const QueryDiff& d : diffs) {
    if (d.changes.empty()) continue;
    out += d.query + "\n";
    for (const TermChange& c : d.changes) {
      switch (c.kind) {
        case TermChange::kAppeared:
          out += "  + " + c.term + " (" + Rank(c.rankB) + ")\n";
          break;
        case TermChange::kVanished:
          out += "  - " + c.term + " (" + Rank(c.rankA) + ")\n";
          break;
        case TermChange::kMoved:
          out += "  ~ " + c.term + ": " + Rank(c.rankA) + " -> " +
                 Rank(c.rankB) + "\n";
          break;
        case TermChange::kRenumbered:
          out += "  # " + c.term + ": " + c.numberA + " -> " + c.numberB + "\n";
          break;
      }
    }
  }
  return out;
}

// The header row is written even when no query changed. CSV fields pass through CsvField and rows
// end in CR LF, while TSV fields are joined with tabs as they are.
std::string Rows(const std::vector<QueryDiff>& diffs, bool csv) {
  const auto row = [csv](std::initializer_list<std::string_view> fields) {
    std::string line;
    for (const std::string_view f : fields) {
      if (!line.empty()) line += csv ? "," : "\t";
      line += csv ? CsvField(f) : std::string(f);
    }
    return line + (csv ? "\r\n" : "\n");
  };
  std::string out = row({"keyword", "change", "term", "rank_a", "rank_b",
                         "number_a", "number_b"});
  for (const QueryDiff& d : diffs) {
    for (const TermChange& c : d.changes) {
      out += row({d.query, KindName(c.kind), c.term, Rank(c.rankA),
                  Rank(c.rankB), c.numberA, c.numberB});
    }
  }
  return out;
}

std::string JsonLines(const std::vector<QueryDiff>& diffs) {
  std::string out;
  for (const QueryDiff& d : diffs) {
    if (d.changes.empty()) continue;
    Json line = {{"keyword", d.query},
                 {"appeared", Json::array()},
                 {"vanished", Json::array()},
                 {"moved", Json::array()},
                 {"number_changed", Json::array()}};
    for (const TermChange& c : d.changes) {
      switch (c.kind) {
        case TermChange::kAppeared:
          line["appeared"].push_back({{"term", c.term},
                                      {"rank", c.rankB},
                                      {"number", NumberValue(c.numberB)}});
          break;
        case TermChange::kVanished:
          line["vanished"].push_back({{"term", c.term},
                                      {"rank", c.rankA},
                                      {"number", NumberValue(c.numberA)}});
          break;
        case TermChange::kMoved:
          line["moved"].push_back(
              {{"term", c.term}, {"from", c.rankA}, {"to", c.rankB}});
          break;
        case TermChange::kRenumbered:
          line["number_changed"].push_back({{"term", c.term},
                                            {"from", NumberValue(c.numberA)},
                                            {"to", NumberValue(c.numberB)}});
          break;
      }
    }
    // With indent -1 the object stays on one line. error_handler_t::replace writes invalid UTF-8
    // in a term as U+FFFD instead of throwing.
    out += line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  }
  return out;
}

}  // namespace

std::vector<QueryDiff> DiffLookups(const std::vector<LookupRecord>& runA,
                                   const std::vector<LookupRecord>& runB) {
  // The map is keyed by views into runA's query texts, which live as long as runA.
  std::unordered_map<std::string_view, const LookupResult*> answeredA;
  answeredA.reserve(runA.size());
  for (const LookupRecord& r : runA) {
    // try_emplace keeps the first answered record when run A holds a query more than once.
    if (IsAnswered(r.result.outcome))
      answeredA.try_emplace(r.query.text, &r.result);
  }
  std::vector<QueryDiff> diffs;
  for (const LookupRecord& r : runB) {
    if (!IsAnswered(r.result.outcome)) continue;
    const auto inA = answeredA.find(r.query.text);
    if (inA == answeredA.end()) continue;
    diffs.push_back({r.query.text, Changes(*inA->second, r.result)});
    // Erasing the entry makes a query that run B repeats compare only once, against A's first
    // answer.
    answeredA.erase(inA);  // a query counts once
  }
  return diffs;
}

std::string WriteDiff(const std::vector<QueryDiff>& diffs,
                      OutputFormat format) {
  switch (format) {
    case OutputFormat::kTsv:
      return Rows(diffs, false);
    case OutputFormat::kCsv:
      return Rows(diffs, true);
    case OutputFormat::kJson:
      return JsonLines(diffs);
    case OutputFormat::kLines:
      break;
  }
  // kLines leaves the switch and is rendered here.
  return Lines(diffs);
}
