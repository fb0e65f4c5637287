#include "history/store.h"

#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "history/schema.h"

namespace {

constexpr int kBusyTimeoutMs = 10000;
// HasSqliteHeader compares every byte of this array, the 15 letters and the trailing NUL.
constexpr char kSqliteHeader[] = "SQLite format 3";  // 16 bytes with the NUL

using Opening = HistoryStore::Opening;

// A path as UTF-8, as SQLite takes file names and as messages show them.
std::string Utf8Name(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  // u8string yields char8_t; copying into std::string keeps the same bytes.
  return std::string(name.begin(), name.end());
}

Opening Problem(HistoryProblem problem, std::string message) {
  return {nullptr, problem, std::move(message)};
}

// True when the file does not exist or is empty: a new history.
bool IsNew(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // A missing file sets the error, and a zero-byte file has size 0; either counts as new, and Open
  // then adds SQLITE_OPEN_CREATE.
  return error || size == 0;
}

bool HasSqliteHeader(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  char header[sizeof kSqliteHeader] = {};
  file.read(header, sizeof header);
  // A file shorter than the header reads fewer bytes, so the gcount test fails before memcmp and
  // the file is refused.
  return file.gcount() == sizeof header &&
         std::memcmp(header, kSqliteHeader, sizeof header) == 0;
}

// Switching the journal takes the file for a moment without waiting for a
// busy handler: while another run does the same, it is tried again, up to
// the busy timeout.
bool ExecuteWhenFree(sqlite3* db, const char* sql) {
  // Retries every 10 ms; once waitedMs reaches kBusyTimeoutMs (10000, after 1000 retries) the last
  // failure is returned. Only BUSY and LOCKED are retried; any other error fails at once.
  for (int waitedMs = 0;; waitedMs += 10) {
    if (Execute(db, sql)) return true;
    const int code = sqlite3_errcode(db);
    if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) ||
        waitedMs >= kBusyTimeoutMs) {
      return false;
    }
    sqlite3_sleep(10);
  }
}

int PragmaInt(sqlite3* db, const char* pragma) {
  Statement statement(db, std::string("PRAGMA ") + pragma);
  return statement.Step() ? static_cast<int>(statement.Int(0)) : -1;
}

std::string JsonArray(const std::vector<std::string>& items) {
  // The replace handler puts U+FFFD in place of invalid UTF-8 in a keyword instead of throwing,
  // keeping to the no-throw rule; -1 gives compact output.
  return nlohmann::json(items).dump(-1, ' ', false,
                                    nlohmann::json::error_handler_t::replace);
}

std::vector<std::string> FromJsonArray(const std::string& text) {
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  std::vector<std::string> items;
  // Text that does not parse, or is not an array, gives an empty list, and non-string items are
  // dropped, so a damaged keywords column does not stop Runs.
  if (!parsed.is_array()) return items;
  for (const auto& item : parsed) {
    if (item.is_string()) items.push_back(item.get<std::string>());
  }
  return items;
}

// The COALESCE defaults turn the NULLs that InsertLookup writes for an empty parent or error, a
// zero status and no source back into "" and 0. The column order is the one LookupFromRow indexes.
constexpr const char* kLookupColumns =
    "id, query, keyword, COALESCE(parent, ''), depth, outcome, "
    "COALESCE(status, 0), COALESCE(error, ''), attempts, time, "
    "COALESCE(source, 0), cached";

// Indices 0 to 11 follow kLookupColumns; a change to one needs the same change to the other.
StoredLookup LookupFromRow(const Statement& row) {
  StoredLookup lookup;
  lookup.id = row.Int(0);
  lookup.query = row.Text(1);
  lookup.keyword = row.Text(2);
  lookup.parent = row.Text(3);
  lookup.depth = static_cast<int>(row.Int(4));
  lookup.result.outcome = OutcomeFromName(row.Text(5));
  lookup.result.status = static_cast<int>(row.Int(6));
  lookup.result.error = row.Text(7);
  lookup.attempts = static_cast<int>(row.Int(8));
  lookup.time = row.Int(9);
  lookup.source = row.Int(10);
  lookup.cached = row.Int(11) != 0;
  return lookup;
}

}  // namespace

Opening HistoryStore::Open(const std::filesystem::path& path) {
  const bool isNew = IsNew(path);
  // Only a non-empty file is checked, so a missing or zero-byte path goes on to be created.
  if (!isNew && !HasSqliteHeader(path)) {
    return Problem(HistoryProblem::kNotHistory,
                   Utf8Name(path) + " is not a finder-cli history");
  }
  sqlite3* raw = nullptr;
  // Serialized: a run records on a thread of its own while its main thread
  // looks up answers on the same connection.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX |
                    (isNew ? SQLITE_OPEN_CREATE : 0);
  // An existing file opens without CREATE; if it is gone by now, opening fails as kCannotOpen
  // rather than making a new file.
  const int opened =
      sqlite3_open_v2(Utf8Name(path).c_str(), &raw, flags, nullptr);
  // db owns the handle at once: sqlite3_open_v2 can return a handle even on failure, and the
  // message below is read from it before it is closed.
  SqliteDb db(raw);
  if (opened != SQLITE_OK) {
    return Problem(HistoryProblem::kCannotOpen,
                   Utf8Name(path) + ": " +
                       (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(opened)));
  }
  // Later lock waits, including BEGIN IMMEDIATE in Transaction, wait up to 10 s before reporting
  // SQLITE_BUSY.
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  // Only reads until the file is known to be a history of a version we know,
  // in one read transaction: another run may be creating the history, and
  // the three values must come from the same moment.
  const bool reading = Execute(db.get(), "BEGIN");
  const int applicationId = PragmaInt(db.get(), "application_id");
  const int version = PragmaInt(db.get(), "user_version");
  // A database without tables is as good as new: another run may be
  // creating the history in it right now.
  const bool empty = PragmaInt(db.get(), "schema_version") == 0;
  const int code = sqlite3_errcode(db.get());
  if (reading) (void)Execute(db.get(), "COMMIT");
  // A negative id or version means a read failed: a lock is reported as in use, and any other
  // failure as not a history.
  if (applicationId < 0 || version < 0) {
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
      return Problem(HistoryProblem::kInUse,
                     Utf8Name(path) + " is in use by another run");
    }
    return Problem(HistoryProblem::kNotHistory,
                   Utf8Name(path) + " is not a finder-cli history");
  }
  // A new or table-less database passes without the id, because CreateOrMigrate sets the id only
  // when it creates the schema from version 0; a database with tables and another id is foreign.
  if (!isNew && !empty && applicationId != kHistoryApplicationId) {
    return Problem(HistoryProblem::kNotHistory,
                   Utf8Name(path) +
                       " is an SQLite database, but not a finder-cli history");
  }
  // This is checked before any write, so a newer file is refused with its journal mode unchanged.
  if (version > kHistorySchemaVersion) {
    return Problem(HistoryProblem::kNewerVersion,
                   Utf8Name(path) +
                       " was written by a newer finder-cli "
                       "(history version " +
                       std::to_string(version) + "; this one reads up to " +
                       std::to_string(kHistorySchemaVersion) + ")");
  }
  // WAL: a commit survives the process being killed; NORMAL syncs at
  // checkpoints only, so a power cut may lose the last commits but never
  // corrupts the file.
  if (!ExecuteWhenFree(db.get(), "PRAGMA journal_mode = WAL") ||
      !Execute(db.get(), "PRAGMA synchronous = NORMAL")) {
    return Problem(HistoryProblem::kInUse,
                   Utf8Name(path) + " is in use by another run");
  }
  if (version < kHistorySchemaVersion) {
    // Values are re-read under the write lock of BEGIN IMMEDIATE, so they cannot change between
    // this check and CreateOrMigrate.
    Transaction transaction(db.get());
    // Another run may have created or migrated it meanwhile.
    const int now = PragmaInt(db.get(), "user_version");
    // A database that gained tables under another id meanwhile is refused; the transaction rolls
    // back as it goes out of scope.
    if (transaction.Began() &&
        PragmaInt(db.get(), "application_id") != kHistoryApplicationId &&
        PragmaInt(db.get(), "schema_version") != 0) {
      return Problem(HistoryProblem::kNotHistory,
                     Utf8Name(path) + " is not a finder-cli history");
    }
    // If another run already reached the current version, now equals kHistorySchemaVersion and
    // only the empty transaction commits. Example: two runs open a new file; the first creates
    // version 1, and the second reads now = 1 and skips CreateOrMigrate.
    if (!transaction.Began() ||
        (now < kHistorySchemaVersion && !CreateOrMigrate(db.get(), now)) ||
        !transaction.Commit()) {
      return Problem(HistoryProblem::kInUse,
                     Utf8Name(path) + ": the history could not be set up (" +
                         sqlite3_errmsg(db.get()) + ")");
    }
  }
  // The constructor is private, so make_unique cannot reach it and plain new is used.
  return {std::unique_ptr<HistoryStore>(new HistoryStore(std::move(db))),
          HistoryProblem::kNone, ""};
}

std::string HistoryStore::LastError() const {
  // The message belongs to the connection's most recent call, so read it right after the method
  // that failed.
  return sqlite3_errmsg(db_.get());
}

std::int64_t HistoryStore::BeginRun(std::int64_t job, std::int64_t started,
                                    const std::vector<std::string>& keywords,
                                    const std::string& options,
                                    const std::string& origin) {
  // The insert and the job update share one transaction, so a failure after the insert rolls back
  // and leaves no run with job 0.
  Transaction transaction(db_.get());
  Statement insert(db_.get(),
                   "INSERT INTO runs (job, started, keywords, options, origin) "
                   "VALUES (?, ?, ?, ?, ?)");
  insert.Bind(job)
      .Bind(started)
      .Bind(JsonArray(keywords))
      .Bind(options)
      .Bind(origin);
  if (!transaction.Began() || !insert.Run()) return 0;
  const std::int64_t id = sqlite3_last_insert_rowid(db_.get());
  // A new job is numbered by its first run: run 7 begun with job 0 gets job 7, and later runs of
  // that job pass 7.
  if (job == 0) {
    Statement self(db_.get(), "UPDATE runs SET job = id WHERE id = ?");
    if (!self.Bind(id).Run()) return 0;
  }
  return transaction.Commit() ? id : 0;
}

bool HistoryStore::RecordLookups(std::int64_t run, std::int64_t firstOrdinal,
                                 const std::vector<StoredLookup>& lookups) {
  Transaction transaction(db_.get());
  if (!transaction.Began()) return false;
  std::int64_t ordinal = firstOrdinal;
  for (const StoredLookup& lookup : lookups) {
    // Ordinals run from firstOrdinal: 5 with three lookups gives 5, 6, 7. Any failed insert
    // returns before Commit, and the destructor rolls back the whole batch, including rows already
    // inserted.
    if (!InsertLookup(run, ordinal++, lookup)) return false;
  }
  return transaction.Commit();
}

bool HistoryStore::InsertLookup(std::int64_t run, std::int64_t ordinal,
                                const StoredLookup& lookup) {
  // The three statements are created together, so testing insertLookup_ covers all of them; they
  // live as long as the store.
  if (!insertLookup_) {
    // Prepared once: a run records thousands of lookups.
    insertLookup_ = std::make_unique<Statement>(
        db_.get(),
        "INSERT INTO lookups (run, ordinal, query, keyword, parent, depth, "
        "outcome, status, error, attempts, time, source, cached) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insertTerm_ = std::make_unique<Statement>(
        db_.get(),
        "INSERT INTO terms (lookup, rank, term, number) VALUES (?, ?, ?, ?)");
    insertTag_ = std::make_unique<Statement>(
        db_.get(),
        "INSERT INTO tags (lookup, rank, position, grp, title, hot) "
        "VALUES (?, ?, ?, ?, ?, ?)");
  }
  const LookupResult& r = lookup.result;
  // Reset restarts parameter numbering at 1; the thirteen binds below must follow the column list
  // exactly.
  Statement& insert = insertLookup_->Reset();
  insert.Bind(run)
      .Bind(ordinal)
      .Bind(lookup.query)
      .Bind(lookup.keyword)
      .BindOrNull(lookup.parent)
      .Bind(lookup.depth)
      .Bind(OutcomeName(r.outcome));
  // A status of 0 is stored as NULL, as are an empty parent or error, and a source of 0 below.
  if (r.status == 0) {
    insert.BindNull();
  } else {
    insert.Bind(r.status);
  }
  insert.BindOrNull(r.error).Bind(lookup.attempts).Bind(lookup.time);
  if (lookup.source == 0) {
    insert.BindNull();
  } else {
    insert.Bind(lookup.source);
  }
  insert.Bind(lookup.cached ? 1 : 0);
  if (!insert.Run()) return false;
  // The new lookup's id is the key of each term and tag row inserted below.
  const std::int64_t id = sqlite3_last_insert_rowid(db_.get());
  // A reused answer keeps its terms where they are.
  if (lookup.source == 0) {
    // Ranks count from 1 in reply order, so a reader can place rank r at suggestions[r - 1];
    // positions count a term's tags from 1 in the same way.
    std::int64_t rank = 0;
    for (const Suggestion& s : r.suggestions) {
      ++rank;
      if (!insertTerm_->Reset()
               .Bind(id)
               .Bind(rank)
               .Bind(s.term)
               .Bind(s.number)
               .Run()) {
        return false;
      }
      std::int64_t position = 0;
      for (const Tag& t : s.tags) {
        if (!insertTag_->Reset()
                 .Bind(id)
                 .Bind(rank)
                 .Bind(++position)
                 .Bind(t.group)
                 .Bind(t.title)
                 .Bind(t.hot ? 1 : 0)
                 .Run()) {
          return false;
        }
      }
    }
  }
  return true;
}

bool HistoryStore::EndRun(std::int64_t run, std::int64_t ended,
                          std::string_view end) {
  Statement update(db_.get(),
                   "UPDATE runs SET ended = ?, end_state = ? WHERE id = ?");
  // An unknown run id changes no row but still ends with SQLITE_DONE, so the call returns true.
  return update.Bind(ended).Bind(end).Bind(run).Run();
}

// `where` is pasted into the SQL and must hold exactly the one placeholder bound to `value`.
std::vector<StoredLookup> HistoryStore::Lookups(const char* where,
                                                std::int64_t value) {
  Statement select(db_.get(), std::string("SELECT ") + kLookupColumns +
                                  " FROM lookups WHERE " + where);
  select.Bind(value);
  std::vector<StoredLookup> lookups;
  while (select.Step()) lookups.push_back(LookupFromRow(select));
  return lookups;
}

namespace {

// The tag in the columns rank, grp, title, hot from `first` on, added to the
// term of its rank; a rank that names no term is left out.
void AddTag(const Statement& row, int first, std::vector<Suggestion>& found) {
  const std::int64_t rank = row.Int(first);
  // Rank 2, for example, goes to found[1]; with three terms loaded, a tag of rank 4 is dropped.
  if (rank < 1 || rank > static_cast<std::int64_t>(found.size())) return;
  found[static_cast<std::size_t>(rank - 1)].tags.push_back(
      {.title = row.Text(first + 2),
       .hot = row.Int(first + 3) != 0,
       .group = static_cast<int>(row.Int(first + 1))});
}

}  // namespace

// Terms and tags of each lookup, from the lookup that holds them.
void HistoryStore::LoadTerms(std::vector<StoredLookup>& lookups) {
  // Both statements are prepared once and reset for each lookup.
  Statement terms(db_.get(),
                  "SELECT term, number FROM terms WHERE lookup = ? "
                  "ORDER BY rank");
  Statement tags(db_.get(),
                 "SELECT rank, grp, title, hot FROM tags WHERE lookup = ? "
                 "ORDER BY rank, position");
  for (StoredLookup& lookup : lookups) {
    // A reused answer reads its source's rows: lookup 42 with source 17 gets the terms and tags of
    // 17. Suggestions are appended to whatever the vector already holds.
    const std::int64_t holder = lookup.source != 0 ? lookup.source : lookup.id;
    std::vector<Suggestion>& found = lookup.result.suggestions;
    terms.Reset().Bind(holder);
    while (terms.Step()) found.push_back({terms.Text(0), terms.Text(1)});
    tags.Reset().Bind(holder);
    while (tags.Step()) AddTag(tags, 0, found);
  }
}

std::optional<StoredLookup> HistoryStore::FreshAnswer(const std::string& query,
                                                      const std::string& origin,
                                                      std::int64_t notBefore) {
  // source IS NULL keeps only answers the service itself gave, and the subquery limits them to
  // runs against the same origin; time DESC, id DESC picks the newest, and the later insert on a
  // tie.
  Statement select(
      db_.get(),
      std::string("SELECT ") + kLookupColumns +
          " FROM lookups WHERE query = ? AND time >= ? AND outcome IN "
          "('terms', 'none') AND source IS NULL AND run IN "
          "(SELECT id FROM runs WHERE origin = ?) "
          "ORDER BY time DESC, id DESC LIMIT 1");
  select.Bind(query).Bind(notBefore).Bind(origin);
  // No row, or a failed prepare, yields nullopt.
  if (!select.Step()) return std::nullopt;
  std::vector<StoredLookup> found{LookupFromRow(select)};
  LoadTerms(found);
  return found.front();
}

std::vector<StoredLookup> HistoryStore::JobAnswers(std::int64_t job) {
  // Every answered lookup of each run of the job comes back, in insertion order, reused answers
  // included, with their terms loaded from the source.
  std::vector<StoredLookup> answers = Lookups(
      "outcome IN ('terms', 'none') AND run IN "
      "(SELECT id FROM runs WHERE job = ?) ORDER BY id",
      job);
  LoadTerms(answers);
  return answers;
}

std::vector<StoredLookup> HistoryStore::LookupsOfRun(std::int64_t run) {
  std::vector<StoredLookup> lookups =
      Lookups("run = ? ORDER BY ordinal, id", run);
  // A run may have tens of thousands of lookups: their terms and tags come
  // in one joined query each, in the lookups' own order, rather than two
  // queries per lookup; each row then belongs to the current lookup or one
  // after it.
  const auto belongsTo = [&lookups](std::size_t& at, std::int64_t id) {
    while (at < lookups.size() && lookups[at].id != id) ++at;
    return at < lookups.size();
  };
  Statement terms(db_.get(),
                  "SELECT l.id, t.term, t.number FROM lookups l "
                  "JOIN terms t ON t.lookup = COALESCE(l.source, l.id) "
                  "WHERE l.run = ? ORDER BY l.ordinal, l.id, t.rank");
  terms.Bind(run);
  std::size_t at = 0;
  while (terms.Step() && belongsTo(at, terms.Int(0))) {
    lookups[at].result.suggestions.push_back({terms.Text(1), terms.Text(2)});
  }
  Statement tags(db_.get(),
                 "SELECT l.id, g.rank, g.grp, g.title, g.hot FROM lookups l "
                 "JOIN tags g ON g.lookup = COALESCE(l.source, l.id) "
                 "WHERE l.run = ? ORDER BY l.ordinal, l.id, g.rank, "
                 "g.position");
  tags.Bind(run);
  // The tag pass starts again from the first lookup.
  at = 0;
  while (tags.Step() && belongsTo(at, tags.Int(0))) {
    // Tag columns start at 1, because column 0 holds the lookup id.
    AddTag(tags, 1, lookups[at].result.suggestions);
  }
  return lookups;
}

namespace {

// For each run, COUNT(l.id) counts lookups (0 without any, thanks to the LEFT JOIN), the subquery
// counts distinct term texts, reused answers included, and each TOTAL adds 1 per lookup with that
// outcome. The five TOTALs fill byOutcome[0] to [4] in this order.
constexpr const char* kRunSummary = R"sql(
SELECT r.id, r.job, r.started, COALESCE(r.ended, 0), r.keywords, r.options,
       r.origin, COALESCE(r.end_state, ''), COUNT(l.id),
       (SELECT COUNT(DISTINCT t.term) FROM lookups k
          JOIN terms t ON t.lookup = COALESCE(k.source, k.id)
         WHERE k.run = r.id),
       TOTAL(l.outcome = 'terms'), TOTAL(l.outcome = 'none'),
       TOTAL(l.outcome = 'http-error'), TOTAL(l.outcome = 'bad-reply'),
       TOTAL(l.outcome = 'network-error')
  FROM runs r LEFT JOIN lookups l ON l.run = r.id
)sql";

RunSummary SummaryFromRow(const Statement& row) {
  RunSummary run;
  run.id = row.Int(0);
  run.job = row.Int(1);
  run.started = row.Int(2);
  run.ended = row.Int(3);
  run.keywords = FromJsonArray(row.Text(4));
  run.options = row.Text(5);
  run.origin = row.Text(6);
  run.end = row.Text(7);
  run.lookups = row.Int(8);
  run.uniqueTerms = row.Int(9);
  // TOTAL yields a real; Int reads it as an integer, so 3.0 becomes 3.
  for (int i = 0; i < 5; ++i) run.byOutcome[i] = row.Int(10 + i);
  return run;
}

}  // namespace

std::vector<RunSummary> HistoryStore::Runs() {
  // GROUP BY is appended here rather than kept in kRunSummary, so Run can put its WHERE before it.
  Statement select(db_.get(), std::string(kRunSummary) +
                                  " GROUP BY r.id ORDER BY r.id DESC");
  std::vector<RunSummary> runs;
  while (select.Step()) runs.push_back(SummaryFromRow(select));
  return runs;
}

std::optional<RunSummary> HistoryStore::Run(std::int64_t id) {
  Statement select(db_.get(),
                   std::string(kRunSummary) + " WHERE r.id = ? GROUP BY r.id");
  select.Bind(id);
  // An unknown id forms no group, giving nullopt.
  if (!select.Step()) return std::nullopt;
  return SummaryFromRow(select);
}
