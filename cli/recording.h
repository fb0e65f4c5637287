// What finder-cli keeps in its history and takes back from it: lookups,
// and the options that shape a run's results.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/options.h"
#include "cli/run.h"
#include "history/store.h"

[[nodiscard]] StoredLookup ToStored(const LookupRecord& record,
                                    std::int64_t time);
[[nodiscard]] LookupRecord FromStored(StoredLookup stored);

// The expansion of a run as JSON, and back; false for JSON of another shape.
[[nodiscard]] std::string RunOptionsJson(const ExpansionSettings& expansion);
[[nodiscard]] bool ReadRunOptions(const std::string& json,
                                  ExpansionSettings& expansion);

// The history that the options name; null after saying why (then the run
// ends with exit status 2).
[[nodiscard]] std::unique_ptr<HistoryStore> OpenHistoryFor(
    const CliOptions& options);

[[nodiscard]] std::int64_t UnixNow();
