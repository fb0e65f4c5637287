// The command line of finder-cli, parsed into one struct. Parsing prints
// --help and usage errors itself and says which exit status to end with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/input.h"
#include "cli/output.h"

struct CliOptions {
  std::vector<std::string> keywords;  // from the arguments
  std::string inputFile;              // "-": standard input
  InputEncoding inputEncoding = InputEncoding::kUtf8;
  std::string outputFile;  // empty or "-": standard output
  OutputFormat format = OutputFormat::kLines;
  OutputEncoding encoding = OutputEncoding::kUtf8;
  int expandDepth = 0;
  std::string modifiers;  // comma-separated; empty: a-z, 0-9
  std::string modifiersFile;
  int delayMs = 250;
  int maxRequests = 300;
  int timeoutSeconds = 15;
  std::string proxy;  // host:port
  std::string proxyUser;
  std::string proxyPassword;
  std::string service;  // origin, no trailing "/"; empty: the real service
  std::string caFile;
  bool quiet = false;
  bool expandWithModifiers = true;
  bool expandWithTags = false;

  // The history.
  std::string historyFile;  // empty: the default place
  bool noHistory = false;
  std::optional<std::int64_t> maxAgeSeconds;  // reuse answers this young
  bool resume = false;
  std::int64_t resumeRun = 0;  // 0: the newest run that did not finish
  // What to do instead of lookups.
  bool listRuns = false;
  bool diff = false;
  std::vector<std::int64_t> diffRuns;  // none, one or two run ids
  std::int64_t replayRun = 0;
};

// Exit statuses, as --help documents them.
inline constexpr int kExitAllAnswered = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;

// The options, or the exit status to end with at once (after --help: 0).
[[nodiscard]] std::optional<CliOptions> ParseCommandLine(int argc, char** argv,
                                                         int& exitStatus);
