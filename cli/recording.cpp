/*
 * Converts between a run's lookup records and the rows the history stores, turns a run's expansion
 * settings into a JSON string and back, and opens the history file the command line names. The
 * stored time comes from the caller. A reused lookup keeps pointing at the row that holds its
 * answer. ReadRunOptions rejects text that lacks the three keys RunOptionsJson writes, with the
 * types it writes them in.
 */
#include "cli/recording.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "cli/history_path.h"
#include "cli/output_sink.h"
#include "files/replace_file.h"

StoredLookup ToStored(const LookupRecord& record, std::int64_t time) {
  return {.query = record.query.text,
          .keyword = record.query.keyword,
          .parent = record.query.parent,
          .depth = record.query.depth,
          .result = record.result,
          .attempts = record.attempts,
          .time = time,
          .source = record.reusedLookup,
          .cached = record.cached};
}

// Reading a row back makes it a reuse. A row that was itself reused passes on its source, and any
// other row names itself by its id, so reusedLookup is nonzero whenever the row's id is.
LookupRecord FromStored(StoredLookup stored) {
  return {.query = {.text = std::move(stored.query),
                    .keyword = std::move(stored.keyword),
                    .parent = std::move(stored.parent),
                    .depth = stored.depth},
          .result = std::move(stored.result),
          .attempts = stored.attempts,
          .reusedLookup = stored.source != 0 ? stored.source : stored.id,
          .cached = stored.cached};
}

std::string RunOptionsJson(const ExpansionSettings& expansion) {
  // Keys keep their insertion order and the dump is compact: depth 2, modifiers {"a"} and tags
  // only give {"expand":2,"modifiers":["a"],"expand_with":["tags"]}. Invalid UTF-8 in a modifier
  // is replaced instead of throwing.
  nlohmann::ordered_json with = nlohmann::ordered_json::array();
  if (expansion.withModifiers) with.push_back("modifiers");
  if (expansion.withTags) with.push_back("tags");
  return nlohmann::ordered_json{{"expand", expansion.depth},
                                {"modifiers", expansion.modifiers},
                                {"expand_with", with}}
      .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool ReadRunOptions(const std::string& json, ExpansionSettings& expansion) {
  // Parsing without exceptions turns malformed text into a discarded value, which then fails the
  // is_object check below.
  const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("expand") ||
      !parsed["expand"].is_number_integer() || !parsed.contains("modifiers") ||
      !parsed["modifiers"].is_array() || !parsed.contains("expand_with") ||
      !parsed["expand_with"].is_array()) {
    return false;
  }
  expansion.depth = parsed["expand"].get<int>();
  expansion.modifiers.clear();
  for (const auto& m : parsed["modifiers"]) {
    if (!m.is_string()) return false;
    expansion.modifiers.push_back(m.get<std::string>());
  }
  // Both flags are cleared first, so a name absent from expand_with means off; entries other than
  // the two known names are ignored.
  expansion.withModifiers = expansion.withTags = false;
  for (const auto& w : parsed["expand_with"]) {
    if (w == "modifiers") expansion.withModifiers = true;
    if (w == "tags") expansion.withTags = true;
  }
  return true;
}

std::unique_ptr<HistoryStore> OpenHistoryFor(const CliOptions& options) {
  std::filesystem::path path = PathFromUtf8(options.historyFile);
  if (path.empty()) {
    path = DefaultHistoryPath();
    if (path.empty()) {
      Say("no place for the history: set HOME or give --history FILE "
          "(or --no-history)");
      return nullptr;
    }
    // A failure to make the folder is not reported here; Open then fails on the path and says why.
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
  }
  HistoryStore::Opening opening = HistoryStore::Open(path);
  if (!opening.store) {
    // The message always names the problem. Only a file that is not a history, or one from a newer
    // version, also gets the hint that it was left untouched. The null store is still returned
    // below.
    Say(opening.message +
        (opening.problem == HistoryProblem::kNotHistory ||
                 opening.problem == HistoryProblem::kNewerVersion
             ? "; it was left as it is (give --history FILE or --no-history)"
             : ""));
  }
  return std::move(opening.store);
}

std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}
