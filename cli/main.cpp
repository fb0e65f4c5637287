// finder-cli: looks up search-term suggestions for many keywords, politely,
// and writes them as lines, TSV, CSV or JSON Lines. main wires the parts:
// options, keywords, the run, the output and the exit status.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <unordered_set>

#include "cli/options.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "cli/run.h"
#include "cli/sources.h"
#include "files/replace_file.h"
#include "http/request_object.h"
#include "suggest/exchange.h"
#include "suggest/url.h"

namespace {

std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int) {
  interrupted.store(true);
  // A second Ctrl+C ends the program at once.
  std::signal(SIGINT, SIG_DFL);
}

void Say(const std::string& message) {
  std::cerr << "finder-cli: " << message << std::endl;
}

struct Tally {
  std::size_t byOutcome[5] = {};
  std::size_t lookups = 0, failures = 0;
  std::unordered_set<std::string> terms;
};

std::string Summary(const Tally& tally, const RunReport& report) {
  std::string text = std::to_string(tally.lookups) + " lookups (";
  for (int i = 0; i < 5; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(tally.byOutcome[i]) + " " +
            std::string(OutcomeName(static_cast<Outcome>(i)));
  }
  return text + "), " + std::to_string(tally.terms.size()) + " unique terms, " +
         std::to_string(report.requests) + " requests";
}

}  // namespace

int main(int argc, char** argv) {
  int exitStatus = 0;
  const std::optional<CliOptions> parsed =
      ParseCommandLine(argc, argv, exitStatus);
  if (!parsed) return exitStatus;
  const CliOptions& options = *parsed;

  const Loaded keywords = LoadKeywords(options);
  const Loaded modifiers = LoadModifiers(options);
  for (const Loaded* loaded : {&keywords, &modifiers}) {
    if (!loaded->error.empty()) {
      Say(loaded->error);
      return kExitUsage;
    }
  }

  std::shared_ptr<RequestObject> requestObject = RequestObject::Create();
  if (!requestObject) {
    Say("libcurl could not be started");
    return kExitSomeFailed;
  }
  if (!options.caFile.empty()) {
    requestObject->SetCertificateAuthorityFile(options.caFile);
  }
  const ExchangeOptions exchangeOptions{
      .requestObject = requestObject,
      .timeoutSeconds = options.timeoutSeconds,
      .proxyAddress = options.proxy,
      .proxyUser = options.proxyUser,
      .proxyPassword = options.proxyPassword};
  const Text origin =
      options.service.empty() ? ServiceOrigin() : options.service;

  std::signal(SIGINT, OnInterrupt);
  SetTransferCancelFlag(&interrupted);

  const bool toFile = !options.outputFile.empty() && options.outputFile != "-";
  const std::unique_ptr<OutputWriter> writer = MakeWriter(options.format);
  std::string fileBytes;
  std::size_t substituted = 0;
  bool byteOrderMarkDue = options.format == OutputFormat::kCsv &&
                          options.encoding == OutputEncoding::kUtf8;
  const auto emit = [&](const std::string& utf8) {
    if (utf8.empty() && !byteOrderMarkDue) return;
    std::string bytes = EncodeOutput(utf8, options.encoding, substituted);
    if (byteOrderMarkDue) {
      bytes.insert(0, kUtf8ByteOrderMark);
      byteOrderMarkDue = false;
    }
    if (toFile) {
      fileBytes += bytes;
    } else {
      std::fwrite(bytes.data(), 1, bytes.size(), stdout);
      std::fflush(stdout);
    }
  };

  ProgressDisplay progress(stderr, !options.quiet && isatty(STDERR_FILENO));
  Tally tally;
  const auto onLookup = [&](const LookupRecord& record,
                            const ExpansionQueue& queue) {
    ++tally.lookups;
    ++tally.byOutcome[static_cast<int>(record.result.outcome)];
    for (const Suggestion& s : record.result.suggestions) {
      tally.terms.insert(s.term);
    }
    if (!IsAnswered(record.result.outcome)) {
      ++tally.failures;
      progress.Clear();
      Say("\"" + record.query.text +
          "\": " + std::string(OutcomeName(record.result.outcome)) + ": " +
          record.result.error);
    }
    emit(writer->Lookup(record));
    const std::string next =
        queue.pending.empty() ? std::string() : queue.pending.front().text;
    progress.Show(ProgressLine({.done = tally.lookups,
                                .planned = tally.lookups + queue.pending.size(),
                                .uniqueTerms = tally.terms.size(),
                                .failures = tally.failures},
                               next));
  };

  ExpansionQueue queue;
  QueueKeywords(queue, keywords.items);
  RunSettings settings{
      .expansion = {.depth = options.expandDepth, .modifiers = modifiers.items},
      .delayMs = options.delayMs,
      .maxRequests = options.maxRequests};
  emit(writer->Begin());
  const RunReport report = RunLookups(
      queue, settings,
      [&](const std::string& query) {
        return SuggestionUrlUtf8(origin, query);
      },
      [&](const Text& url) {
        return ExchangeWithService(url, exchangeOptions);
      },
      onLookup, interrupted);
  progress.Clear();
  SetTransferCancelFlag(nullptr);

  bool written = true;
  if (toFile) {
    written = ReplaceFileAt(std::filesystem::path(options.outputFile),
                            Bytes(fileBytes.begin(), fileBytes.end()));
    if (!written) Say(options.outputFile + ": could not be written");
  }
  if (substituted > 0) {
    Say(std::to_string(substituted) +
        " characters that GBK lacks were written as \"?\"");
  }
  switch (report.end) {
    case RunEnd::kBudget:
      if (!options.quiet) {
        Say("stopped at the budget of " + std::to_string(options.maxRequests) +
            " requests (--max-requests); " +
            std::to_string(report.lookupsLeft) + " queued lookups left");
      }
      break;
    case RunEnd::kRefused:
      Say("stopped: " + std::to_string(settings.failuresToStop) +
          " lookups in a row failed; the service seems to be refusing "
          "requests (" +
          std::to_string(report.lookupsLeft) + " queued lookups left)");
      break;
    case RunEnd::kInterrupted:
      Say("interrupted; what was found so far is written");
      break;
    case RunEnd::kDone:
      break;
  }
  if (tally.failures > 0 || (!options.quiet && isatty(STDERR_FILENO))) {
    Say(Summary(tally, report));
  }
  if (report.end == RunEnd::kInterrupted) return kExitInterrupted;
  if (!written || tally.failures > 0 || report.end == RunEnd::kRefused) {
    return kExitSomeFailed;
  }
  return kExitAllAnswered;
}
