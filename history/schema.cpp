#include "history/schema.h"

#include <string>

#include "history/sqlite.h"
#include "history/store.h"

namespace {

// Version 1. A term is (lookup, rank); its tags hang off it. A lookup that
// reuses an earlier answer names it as its source and has no terms of its
// own.
constexpr const char* kVersion1 = R"sql(
CREATE TABLE runs (
  id INTEGER PRIMARY KEY,
  job INTEGER NOT NULL,
  started INTEGER NOT NULL,
  ended INTEGER,
  keywords TEXT NOT NULL,   -- JSON array of the keywords, in order
  options TEXT NOT NULL,    -- JSON object of what shapes the results
  origin TEXT NOT NULL,
  end_state TEXT            -- NULL while running, or when killed
);
CREATE TABLE lookups (
  id INTEGER PRIMARY KEY,
  run INTEGER NOT NULL REFERENCES runs(id),
  ordinal INTEGER NOT NULL,
  query TEXT NOT NULL,
  keyword TEXT NOT NULL,
  parent TEXT,
  depth INTEGER NOT NULL,
  outcome TEXT NOT NULL,
  status INTEGER,
  error TEXT,
  attempts INTEGER NOT NULL,
  time INTEGER NOT NULL,
  source INTEGER REFERENCES lookups(id),
  cached INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX lookups_of_run ON lookups(run, ordinal);
CREATE INDEX lookups_of_query ON lookups(query, time);
CREATE TABLE terms (
  lookup INTEGER NOT NULL REFERENCES lookups(id),
  rank INTEGER NOT NULL,
  term TEXT NOT NULL,
  number TEXT NOT NULL,
  PRIMARY KEY (lookup, rank)
) WITHOUT ROWID;
CREATE TABLE tags (
  lookup INTEGER NOT NULL,
  rank INTEGER NOT NULL,
  position INTEGER NOT NULL,
  grp INTEGER NOT NULL,
  title TEXT NOT NULL,
  hot INTEGER NOT NULL,
  PRIMARY KEY (lookup, rank, position),
  FOREIGN KEY (lookup, rank) REFERENCES terms(lookup, rank)
) WITHOUT ROWID;
)sql";

// Each step takes the schema from version i to i + 1.
constexpr const char* kSteps[] = {kVersion1};

}  // namespace

bool CreateOrMigrate(sqlite3* db, int fromVersion) {
  static_assert(std::size(kSteps) == kHistorySchemaVersion);
  if (fromVersion == 0 &&
      !Execute(db, "PRAGMA application_id = " +
                       std::to_string(kHistoryApplicationId))) {
    return false;
  }
  for (int version = fromVersion; version < kHistorySchemaVersion; ++version) {
    if (!Execute(db, kSteps[version])) return false;
  }
  return Execute(
      db, "PRAGMA user_version = " + std::to_string(kHistorySchemaVersion));
}
