// Running the lookups of a queue politely: one request at a time, a delay
// between requests, a budget of requests, a few retries with growing waits
// when the service is busy or unreachable, and a stop when it seems to
// refuse us. Nothing throws.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "cli/expand.h"
#include "suggest/exchange.h"
#include "suggest/lookup.h"

struct LookupRecord {
  Query query{};
  LookupResult result{};
  int attempts = 1;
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
};

struct RunReport {
  RunEnd end = RunEnd::kDone;
  int requests = 0;
  std::size_t lookupsLeft = 0;  // still queued when the run ended
};

// Sends one request for `url` and returns what came back.
using Exchanger = std::function<SuggestionExchange(const Text& url)>;
// Builds the URL of a query (UTF-8).
using UrlMaker = std::function<Text(const std::string& query)>;
// Told of every finished lookup, in order, with the queue as it is after it.
using LookupSink =
    std::function<void(const LookupRecord&, const ExpansionQueue&)>;

// Runs until the queue is empty or the run has to stop; `interrupted` is
// polled while waiting.
RunReport RunLookups(ExpansionQueue& queue, const RunSettings& settings,
                     const UrlMaker& urlFor, const Exchanger& exchange,
                     const LookupSink& onLookup,
                     const std::atomic<bool>& interrupted);
