// Where the history lives unless --history says otherwise:
// ${XDG_DATA_HOME:-$HOME/.local/share}/finder/history.sqlite3, on Windows
// %LOCALAPPDATA%\finder\history.sqlite3.
#pragma once

#include <filesystem>

// Empty when the environment names no home for it.
[[nodiscard]] std::filesystem::path DefaultHistoryPath();
