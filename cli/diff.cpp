#include "cli/diff.h"

#include <unordered_map>

#include "cli/json_value.h"

namespace {

struct Placed {
  int rank;
  const std::string* number;
};

// The first place of each term in a reply, by the term's bytes.
using Places = std::unordered_map<std::string_view, Placed>;

Places PlacesOf(const LookupResult& result) {
  Places places;
  places.reserve(result.suggestions.size());
  int rank = 0;
  for (const Suggestion& s : result.suggestions) {
    places.try_emplace(s.term, Placed{++rank, &s.number});
  }
  return places;
}

std::vector<TermChange> Changes(const LookupResult& a, const LookupResult& b) {
  const Places placesA = PlacesOf(a);
  const Places placesB = PlacesOf(b);
  std::vector<TermChange> appeared, vanished, moved, renumbered;
  int rankB = 0;
  for (const Suggestion& s : b.suggestions) {
    ++rankB;
    if (placesB.at(s.term).rank != rankB) continue;  // a repeat
    const auto inA = placesA.find(s.term);
    if (inA == placesA.end()) {
      appeared.push_back(
          {TermChange::kAppeared, s.term, 0, rankB, "", s.number});
      continue;
    }
    const Placed& was = inA->second;
    if (was.rank != rankB) {
      moved.push_back(
          {TermChange::kMoved, s.term, was.rank, rankB, *was.number, s.number});
    }
    if (*was.number != s.number) {
      renumbered.push_back({TermChange::kRenumbered, s.term, was.rank, rankB,
                            *was.number, s.number});
    }
  }
  int rankA = 0;
  for (const Suggestion& s : a.suggestions) {
    ++rankA;
    if (placesA.at(s.term).rank == rankA && !placesB.contains(s.term)) {
      vanished.push_back(
          {TermChange::kVanished, s.term, rankA, 0, s.number, ""});
    }
  }
  std::vector<TermChange> all = std::move(appeared);
  for (auto* part : {&vanished, &moved, &renumbered}) {
    all.insert(all.end(), part->begin(), part->end());
  }
  return all;
}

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

std::string Rank(int rank) { return rank == 0 ? "" : std::to_string(rank); }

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
    out += line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  }
  return out;
}

}  // namespace

std::vector<QueryDiff> DiffLookups(const std::vector<LookupRecord>& runA,
                                   const std::vector<LookupRecord>& runB) {
  std::unordered_map<std::string, const LookupResult*> answeredA;
  for (const LookupRecord& r : runA) {
    if (IsAnswered(r.result.outcome))
      answeredA.try_emplace(r.query.text, &r.result);
  }
  std::vector<QueryDiff> diffs;
  for (const LookupRecord& r : runB) {
    if (!IsAnswered(r.result.outcome)) continue;
    const auto inA = answeredA.find(r.query.text);
    if (inA == answeredA.end()) continue;
    diffs.push_back({r.query.text, Changes(*inA->second, r.result)});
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
  return Lines(diffs);
}
