// The lookups of finder-cli: a new run of keywords, or the continuation of
// one that did not finish, recorded in the history as it goes.
#pragma once

#include <atomic>

#include "cli/options.h"

// Returns the exit status.
[[nodiscard]] int RunLookupCommand(const CliOptions& options,
                                   const std::atomic<bool>& interrupted);
