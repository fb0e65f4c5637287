/*
 * Implements the three commands that work from the history alone. Each one opens the history with
 * OpenHistoryFor, returns kExitUsage when that fails, and writes through an OutputSink whose
 * Finish chooses between kExitAllAnswered and kExitSomeFailed. Listing prints one padded row per
 * RunSummary. Diffing lets PickRuns choose two runs, converts each run's stored lookups with
 * RecordsOf, and compares them with DiffLookups. Replaying emits one run's records again through
 * the writer for the chosen format.
 */
#include "cli/history_commands.h"

#include <ctime>
#include <iostream>
#include <set>

#include "cli/diff.h"
#include "cli/output_sink.h"
#include "cli/recording.h"

namespace {

// std::localtime's shared result is safe here: listing runs is all this
// process does, on one thread.
std::string LocalTime(std::int64_t unixSeconds) {
  const std::time_t time = static_cast<std::time_t>(unixSeconds);
  const std::tm* local = std::localtime(&time);
  if (local == nullptr) return "?";
  char text[32];
  // For a four-digit year the text is 16 characters, which is the width of the started column in
  // ListRunsCommand.
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", local);
  return text;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) {
    // The separator goes before every item except the first, so {"a", "b"} gives "a, b" and an
    // empty list gives an empty string.
    if (!joined.empty()) joined += ", ";
    joined += item;
  }
  return joined;
}

std::vector<LookupRecord> RecordsOf(HistoryStore& history, std::int64_t run) {
  std::vector<LookupRecord> records;
  for (StoredLookup& stored : history.LookupsOfRun(run)) {
    records.push_back(FromStored(std::move(stored)));
  }
  return records;
}

bool ShareKeywords(const RunSummary& a, const RunSummary& b) {
  // A set of a's keywords makes each of b's keywords a single lookup; the result is true at the
  // first shared keyword and false when either list is empty.
  const std::set<std::string> keywords(a.keywords.begin(), a.keywords.end());
  for (const std::string& k : b.keywords) {
    if (keywords.contains(k)) return true;
  }
  return false;
}

// The runs to compare: as given, or the last two finished runs that share
// keywords (the newer one against the latest before it).
bool PickRuns(HistoryStore& history, const std::vector<std::int64_t>& given,
              RunSummary& a, RunSummary& b) {
  const std::vector<RunSummary> runs = history.Runs();
  const auto byId = [&](std::int64_t id, RunSummary& out) {
    for (const RunSummary& r : runs) {
      if (r.id == id) {
        out = r;
        return true;
      }
    }
    Say("no run " + std::to_string(id) + " in the history");
    return false;
  };
  // With two ids both must exist; && stops at the first missing one, so only that one is reported.
  if (given.size() == 2) return byId(given[0], a) && byId(given[1], b);
  std::vector<RunSummary> finished;
  for (const RunSummary& r : runs) {
    if (r.end == kEndDone) finished.push_back(r);
  }
  if (given.size() == 1) {
    // One run: compared with the latest finished run before it.
    if (!byId(given[0], b)) return false;
    for (const RunSummary& r : finished) {
      // This takes the first finished run in Runs() order that has a smaller id and a shared
      // keyword; b itself need not be finished.
      if (r.id < b.id && ShareKeywords(r, b)) {
        a = r;
        return true;
      }
    }
    Say("no finished run before run " + std::to_string(b.id) +
        " shares its keywords");
    return false;
  }
  for (std::size_t i = 0; i < finished.size(); ++i) {
    for (std::size_t j = i + 1; j < finished.size(); ++j) {
      if (ShareKeywords(finished[i], finished[j])) {
        // finished[i] comes earlier in Runs() order and becomes b. With finished runs listed as 7,
        // 5, 3 and only 7 and 3 sharing a keyword, i=0 and j=2 give a=3 and b=7.
        b = finished[i];
        a = finished[j];
        return true;
      }
    }
  }
  Say("no two finished runs share keywords: give the runs to compare");
  return false;
}

}  // namespace

int ListRunsCommand(const CliOptions& options) {
  const std::unique_ptr<HistoryStore> history = OpenHistoryFor(options);
  if (!history) return kExitUsage;
  std::string out =
      "run  started           end          lookups  terms  "
      "keywords\n";
  for (const RunSummary& run : history->Runs()) {
    char line[96];
    // The widths match the header, and an empty end prints as unfinished; the 96-byte buffer cuts
    // off anything longer.
    std::snprintf(line, sizeof line, "%3lld  %-16s  %-11s  %7lld  %5lld  ",
                  static_cast<long long>(run.id),
                  LocalTime(run.started).c_str(),
                  run.end.empty() ? "unfinished" : run.end.c_str(),
                  static_cast<long long>(run.lookups),
                  static_cast<long long>(run.uniqueTerms));
    out += line + Joined(run.keywords) + "\n";
  }
  // The listing is written as lines whatever format was chosen; only the file and encoding options
  // apply.
  OutputSink output(options.outputFile, OutputFormat::kLines, options.encoding);
  output.Emit(out);
  return output.Finish() ? kExitAllAnswered : kExitSomeFailed;
}

int DiffCommand(const CliOptions& options) {
  const std::unique_ptr<HistoryStore> history = OpenHistoryFor(options);
  if (!history) return kExitUsage;
  RunSummary a, b;
  if (!PickRuns(*history, options.diffRuns, a, b)) return kExitUsage;
  const std::vector<QueryDiff> diffs =
      DiffLookups(RecordsOf(*history, a.id), RecordsOf(*history, b.id));
  std::size_t changed = 0;
  for (const QueryDiff& d : diffs) changed += d.changes.empty() ? 0 : 1;
  if (!options.quiet) {
    Say("run " + std::to_string(a.id) + " -> run " + std::to_string(b.id) +
        ": " + std::to_string(diffs.size()) + " queries in both, " +
        std::to_string(changed) + " changed");
  }
  OutputSink output(options.outputFile, options.format, options.encoding);
  output.Emit(WriteDiff(diffs, options.format));
  return output.Finish() ? kExitAllAnswered : kExitSomeFailed;
}

int ReplayCommand(const CliOptions& options) {
  const std::unique_ptr<HistoryStore> history = OpenHistoryFor(options);
  if (!history) return kExitUsage;
  // An unknown id is refused before anything is written, giving kExitUsage.
  if (!history->Run(options.replayRun)) {
    Say("no run " + std::to_string(options.replayRun) + " in the history");
    return kExitUsage;
  }
  OutputSink output(options.outputFile, options.format, options.encoding);
  const std::unique_ptr<OutputWriter> writer = MakeWriter(options.format);
  output.Emit(writer->Begin());
  for (const LookupRecord& record : RecordsOf(*history, options.replayRun)) {
    output.Emit(writer->Lookup(record));
  }
  return output.Finish() ? kExitAllAnswered : kExitSomeFailed;
}
