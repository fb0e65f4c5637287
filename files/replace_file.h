// Replacing a file's whole contents: afterwards the file holds the new bytes
// whole, or, on any failure, its old bytes untouched. Failure is a false
// result; nothing is reported.
//
// Where nobody can tell the difference, a new file is written beside the old
// one, flushed to the disk and renamed over it, so a reader sees the old
// bytes or the new ones, never a mixture: the folder may be written, the file
// has one link, belongs to the user and carries nothing that a new file would
// lose. Any other file is written in place, so that its links, owner,
// permissions and attributes stay; its old bytes are kept meanwhile and put
// back when the write fails (only a crash of the machine or the process
// during that write can leave such a file half-written).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "text/text.h"

// Writes `content` to `path`. A symbolic link at `path` is followed, so its
// target is written. A file that the user may not write, a directory and a
// path in a folder that does not exist give false and stay as they were; no
// new file is left behind. A target that is not a regular file (a device, a
// pipe) is written directly: it has no old bytes to keep.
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
