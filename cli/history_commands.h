// The commands that read the history and ask the service nothing: --runs,
// --diff and --replay. Each returns the exit status.
#pragma once

#include "cli/options.h"

[[nodiscard]] int ListRunsCommand(const CliOptions& options);
[[nodiscard]] int DiffCommand(const CliOptions& options);
[[nodiscard]] int ReplayCommand(const CliOptions& options);
