/*
 * Uses LOCALAPPDATA for the Windows default; when it is unset or empty the result is an empty
 * path.
 */
#include <cstdlib>

#include "cli/history_path.h"

std::filesystem::path DefaultHistoryPath() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (local == nullptr || *local == L'\0') return {};
  return std::filesystem::path(local) / L"finder" / L"history.sqlite3";
}
