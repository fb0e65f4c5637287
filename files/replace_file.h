// Replacing a file's whole contents in one step: a new file is written
// beside the old one, flushed to the disk and renamed over it, so a reader
// sees the old bytes or the new ones, never a mixture. Failure is a false
// result; nothing is reported.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "text/text.h"

// Writes `content` to `path`; a file that existed keeps its permissions. A
// symbolic link at `path` is followed, so its target is replaced. On any
// failure `path` stays as it was and the new file is removed.
[[nodiscard]] bool ReplaceFileAt(const std::filesystem::path& path,
                                 const Bytes& content);

// The same for a GBK file name, turned into the platform's own name.
[[nodiscard]] bool ReplaceFileContents(const Text& path, const Bytes& content);

// The platform's own name for a GBK file name.
[[nodiscard]] std::filesystem::path PathFromText(const Text& name);

// The platform's own name for a UTF-8 file name (the command line's).
[[nodiscard]] inline std::filesystem::path PathFromUtf8(std::string_view name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}
