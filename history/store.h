// The history of finder-cli: every run and every lookup, kept in one SQLite
// file. Each recorded lookup is its own committed transaction (WAL journal),
// so a run killed at any moment keeps every lookup recorded before. The
// schema carries a version and migrates forward; a newer file, or a file
// that is not a history, is refused and left untouched. Texts are UTF-8;
// times are Unix seconds. Failures come back as values; nothing throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/sqlite.h"
#include "suggest/lookup.h"

inline constexpr int kHistorySchemaVersion = 1;

enum class HistoryProblem {
  kNone,
  kCannotOpen,    // no such folder, no permission, disk error
  kNotHistory,    // another kind of file, or another program's database
  kNewerVersion,  // written by a newer finder-cli
  kInUse,         // another run held the lock past the busy timeout
};

// How a run ended; "" while it runs, or when it was killed.
inline constexpr std::string_view kEndDone = "done";

struct RunSummary {
  std::int64_t id = 0;
  std::int64_t job = 0;  // the first run of the job this run belongs to
  std::int64_t started = 0;
  std::int64_t ended = 0;  // 0: still running, or killed
  std::vector<std::string> keywords;
  std::string options;  // JSON: what shapes the results
  std::string origin;   // the service asked
  std::string end;      // done, budget, refused, interrupted; "" see above
  std::int64_t lookups = 0;
  std::int64_t uniqueTerms = 0;
  std::int64_t byOutcome[5] = {};  // indexed by Outcome
};

struct StoredLookup {
  std::int64_t id = 0;
  std::string query, keyword, parent;
  int depth = 0;
  LookupResult result;
  int attempts = 1;
  std::int64_t time = 0;
  // A reused answer: the lookup whose terms it shows (0: its own).
  std::int64_t source = 0;
  bool cached = false;  // taken from an earlier job (--max-age)
};

class HistoryStore {
 public:
  struct Opening;
  static Opening Open(const std::filesystem::path& path);

  // A new run; `job` 0 starts a new job. Returns 0 on failure.
  std::int64_t BeginRun(std::int64_t job, std::int64_t started,
                        const std::vector<std::string>& keywords,
                        const std::string& options, const std::string& origin);
  // Records and commits one lookup (`ordinal` orders a run's lookups).
  bool RecordLookup(std::int64_t run, std::int64_t ordinal,
                    const StoredLookup& lookup) {
    return RecordLookups(run, ordinal, {lookup});
  }
  // Records lookups with the ordinals from `firstOrdinal` on, all in one
  // transaction: all of them are kept, or none.
  bool RecordLookups(std::int64_t run, std::int64_t firstOrdinal,
                     const std::vector<StoredLookup>& lookups);
  bool EndRun(std::int64_t run, std::int64_t ended, std::string_view end);

  // The newest answer (terms or none) that the service gave for `query` at
  // `origin` at or after `notBefore`; answers reused later do not count
  // again, so their age stays that of the service's answer.
  [[nodiscard]] std::optional<StoredLookup> FreshAnswer(
      const std::string& query, const std::string& origin,
      std::int64_t notBefore);
  // The answered lookups of a job, by query (the newest of each).
  [[nodiscard]] std::vector<StoredLookup> JobAnswers(std::int64_t job);
  // A run's lookups in order, each with its terms and tags.
  [[nodiscard]] std::vector<StoredLookup> LookupsOfRun(std::int64_t run);

  // Newest first.
  [[nodiscard]] std::vector<RunSummary> Runs();
  [[nodiscard]] std::optional<RunSummary> Run(std::int64_t id);

  [[nodiscard]] std::string LastError() const;

 private:
  explicit HistoryStore(SqliteDb db) : db_(std::move(db)) {}
  bool InsertLookup(std::int64_t run, std::int64_t ordinal,
                    const StoredLookup& lookup);
  std::vector<StoredLookup> Lookups(const char* where, std::int64_t value);
  void LoadTerms(std::vector<StoredLookup>& lookups);
  SqliteDb db_;
  std::unique_ptr<Statement> insertLookup_, insertTerm_, insertTag_;
};

struct HistoryStore::Opening {
  std::unique_ptr<HistoryStore> store;  // null on a problem
  HistoryProblem problem = HistoryProblem::kNone;
  std::string message;
};
