// The history file's layout and how an older one is brought up to date.
#pragma once

#include <sqlite3.h>

// "Find": marks the file as a history, so that another program's database
// is never taken for one.
inline constexpr int kHistoryApplicationId = 0x46696E64;

// Creates the tables in an empty database, or migrates an older schema to
// the current one, inside the caller's transaction.
[[nodiscard]] bool CreateOrMigrate(sqlite3* db, int fromVersion);
