// A thin RAII layer over SQLite for the history: the connection, prepared
// statements with bound values, and stepping through rows. Errors come back
// as return values; nothing throws.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct SqliteClose {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteClose>;

struct SqliteFinalize {
  void operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
  }
};

// One prepared statement. Binding counts parameters from 1 in call order;
// Step() returns true while a row is there.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  [[nodiscard]] bool Ok() const { return statement_ != nullptr; }

  Statement& Bind(std::int64_t value);
  Statement& Bind(std::string_view text);
  Statement& BindNull();
  // Binds `text`, or NULL when it is empty.
  Statement& BindOrNull(std::string_view text);

  // Makes the statement ready to run again with new values.
  Statement& Reset();

  // SQLITE_ROW: true; SQLITE_DONE or an error: false (see Done()).
  bool Step();
  // Steps once and tells whether that ran to the end without an error.
  bool Run() {
    Step();
    return Done();
  }
  // True when the last Step() ran to the end without an error.
  [[nodiscard]] bool Done() const { return lastResult_ == SQLITE_DONE; }
  [[nodiscard]] int LastResult() const { return lastResult_; }

  [[nodiscard]] std::int64_t Int(int column) const;
  [[nodiscard]] std::string Text(int column) const;
  [[nodiscard]] bool IsNull(int column) const;

 private:
  std::unique_ptr<sqlite3_stmt, SqliteFinalize> statement_;
  int nextParameter_ = 1;
  int lastResult_ = SQLITE_OK;
};

// Runs statements that return no rows; false on the first failure.
[[nodiscard]] bool Execute(sqlite3* db, std::string_view sql);

// A transaction that rolls back unless committed.
class Transaction {
 public:
  // IMMEDIATE takes the write lock at once, waiting up to the busy timeout.
  explicit Transaction(sqlite3* db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  [[nodiscard]] bool Began() const { return began_; }
  [[nodiscard]] bool Commit();

 private:
  sqlite3* db_;
  bool began_ = false;
  bool done_ = false;
};
