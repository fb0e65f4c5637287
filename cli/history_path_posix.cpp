/*
 * Picks the POSIX default history path: XDG_DATA_HOME when set and non-empty, otherwise
 * $HOME/.local/share, otherwise an empty path.
 */
#include <cstdlib>

#include "cli/history_path.h"

std::filesystem::path DefaultHistoryPath() {
  std::filesystem::path base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
    base = data;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return base / "finder" / "history.sqlite3";
}
