/*
 * Implements the SQLite wrappers. A Statement prepares in its constructor, binds values by a
 * running parameter counter, steps through rows and reads columns. Execute runs SQL text whole. A
 * Transaction opens with BEGIN IMMEDIATE and rolls back in its destructor unless Commit succeeded.
 * When preparing failed, the binders skip SQLite but still advance the counter.
 */
#include "history/sqlite.h"

Statement::Statement(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  lastResult_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()),
                                   &raw, nullptr);
  statement_.reset(raw);
}

Statement& Statement::Bind(std::int64_t value) {
  if (statement_) sqlite3_bind_int64(statement_.get(), nextParameter_, value);
  ++nextParameter_;
  return *this;
}

Statement& Statement::Bind(std::string_view text) {
  if (statement_) {
    // SQLITE_TRANSIENT has SQLite copy the text, because the view may point into a temporary such
    // as a JsonArray result.
    sqlite3_bind_text64(statement_.get(), nextParameter_, text.data(),
                        text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  ++nextParameter_;
  return *this;
}

Statement& Statement::BindNull() {
  if (statement_) sqlite3_bind_null(statement_.get(), nextParameter_);
  ++nextParameter_;
  return *this;
}

Statement& Statement::BindOrNull(std::string_view text) {
  return text.empty() ? BindNull() : Bind(text);
}

Statement& Statement::Reset() {
  if (statement_) {
    sqlite3_reset(statement_.get());
    // Clearing the bindings means a parameter left unbound on the next run is NULL, not the
    // previous lookup's value.
    sqlite3_clear_bindings(statement_.get());
  }
  nextParameter_ = 1;
  lastResult_ = SQLITE_OK;
  return *this;
}

bool Statement::Step() {
  if (!statement_) return false;
  lastResult_ = sqlite3_step(statement_.get());
  return lastResult_ == SQLITE_ROW;
}

std::int64_t Statement::Int(int column) const {
  return sqlite3_column_int64(statement_.get(), column);
}

std::string Statement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(
      sqlite3_column_text(statement_.get(), column));
  // A NULL column reads as an empty string; IsNull tells the two apart.
  if (text == nullptr) return {};
  return std::string(text, static_cast<std::size_t>(
                               sqlite3_column_bytes(statement_.get(), column)));
}

bool Statement::IsNull(int column) const {
  return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

bool Execute(sqlite3* db, std::string_view sql) {
  return sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr,
                      nullptr) == SQLITE_OK;
}

Transaction::Transaction(sqlite3* db) : db_(db) {
  began_ = Execute(db_, "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  // A failed rollback leaves nothing to do: closing the connection rolls
  // back what is open.
  if (began_ && !done_) (void)Execute(db_, "ROLLBACK");
}

bool Transaction::Commit() {
  if (!began_ || done_) return false;
  // A failed COMMIT leaves done_ false, so the destructor still rolls back.
  done_ = Execute(db_, "COMMIT");
  return done_;
}
