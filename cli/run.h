// Running the lookups of a queue politely: one request at a time, a delay
// between requests, a budget of requests, a few retries with growing waits
// when the service is busy or unreachable, and a stop when it seems to
// refuse us. Nothing throws.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/expand.h"
#include "suggest/exchange.h"
#include "suggest/lookup.h"

struct LookupRecord {
  Query query{};
  LookupResult result{};
  int attempts = 1;
  // An answer taken from the history instead of the service: the recorded
  // lookup that holds it (0: the service was asked).
  std::int64_t reusedLookup = 0;
  bool cached = false;  // reused from an earlier job (shown as "cached")
};

struct RunSettings {
  ExpansionSettings expansion{};
  int delayMs = 250;       // between two requests
  int maxRequests = 300;   // retries count too
  int retries = 2;         // per lookup, after the first attempt
  int retryWaitMs = 1000;  // doubled for each further retry
  int maxRetryAfterSeconds = 30;
  int failuresToStop = 5;  // failed lookups in a row
};

enum class RunEnd {
  kDone,         // the queue is empty
  kBudget,       // maxRequests were sent
  kRefused,      // failuresToStop lookups in a row failed
  kInterrupted,  // the interrupt flag was raised
  kStopped,      // the sink could not take a lookup
};

// "done", "budget", "refused", "interrupted", "stopped".
[[nodiscard]] std::string_view RunEndName(RunEnd end);

struct RunReport {
  RunEnd end = RunEnd::kDone;
  int requests = 0;
  std::size_t lookupsLeft = 0;  // still queued when the run ended
};

// Sends one request for `url` and returns what came back.
using Exchanger = std::function<SuggestionExchange(const Text& url)>;
// Builds the URL of a query (UTF-8).
using UrlMaker = std::function<Text(const std::string& query)>;
// An answer known without asking the service (the history), or none.
using AnswerSource = std::function<std::optional<LookupRecord>(const Query&)>;
// Told of every finished lookup, in order, with the queue as it is after it;
// false stops the run.
using LookupSink =
    std::function<bool(const LookupRecord&, const ExpansionQueue&)>;

// Runs until the queue is empty or the run has to stop; `interrupted` is
// polled while waiting.
// A known answer costs no request and no delay.
RunReport RunLookups(ExpansionQueue& queue, const RunSettings& settings,
                     const UrlMaker& urlFor, const Exchanger& exchange,
                     const AnswerSource& known, const LookupSink& onLookup,
                     const std::atomic<bool>& interrupted);
