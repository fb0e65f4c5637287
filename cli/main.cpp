// finder-cli: looks up search-term suggestions for many keywords, politely,
// writes them as lines, TSV, CSV or JSON Lines, and keeps a history of its
// runs. main parses the options and hands them to the command they ask for.
#include <atomic>
#include <csignal>

#include "cli/arguments.h"
#include "cli/history_commands.h"
#include "cli/lookup_command.h"
#include "cli/options.h"

namespace {

std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int) {
  interrupted.store(true);
  // A second Ctrl+C ends the program at once.
  std::signal(SIGINT, SIG_DFL);
}

}  // namespace

int main(int argc, char** argv) {
  UseBinaryStandardOutput();
  std::vector<std::string> arguments = CommandLineUtf8(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  int exitStatus = 0;
  const std::optional<CliOptions> options = ParseCommandLine(
      static_cast<int>(pointers.size()), pointers.data(), exitStatus);
  if (!options) return exitStatus;
  if (options->listRuns) return ListRunsCommand(*options);
  if (options->diff) return DiffCommand(*options);
  if (options->replayRun != 0) return ReplayCommand(*options);
  std::signal(SIGINT, OnInterrupt);
  return RunLookupCommand(*options, interrupted);
}
