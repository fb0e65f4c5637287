// Where the keywords and modifiers of a run come from: the arguments, a
// file, standard input. Problems come back as a message for the user.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"

struct Loaded {
  std::vector<std::string> items;  // UTF-8
  std::string error;               // empty when all went well
};

// The whole contents of `path` ("-": standard input), or an error.
[[nodiscard]] Loaded ReadWholeFile(const std::string& path, std::string& out);

// The keywords of the run, checked; an error names the line or argument.
[[nodiscard]] Loaded LoadKeywords(const CliOptions& options);

// The modifiers for expansion: --modifiers, --modifiers-file, or a-z, 0-9.
[[nodiscard]] Loaded LoadModifiers(const CliOptions& options);
