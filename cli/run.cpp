/*
 * Drives the lookups of an expansion queue one request at a time. It takes each query from the
 * front and pops it only once it has an outcome. Answers from the AnswerSource skip the request
 * loop; every other lookup goes through it, where the budget, the spacing held in nextRequest and
 * the retry waits apply. A finished lookup is expanded into the queue before the sink sees it.
 * Every return goes through stop, so the report always counts what is still queued.
 */
#include "cli/run.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Sleeps until `until`, waking often enough to notice an interrupt; false
// when interrupted.
bool WaitUntil(Clock::time_point until, const std::atomic<bool>& interrupted) {
  while (Clock::now() < until) {
    if (interrupted.load()) return false;
    // Steps of at most 50 ms bound how late an interrupt is noticed.
    const auto step = std::min<Clock::duration>(until - Clock::now(),
                                                std::chrono::milliseconds(50));
    std::this_thread::sleep_for(step);
  }
  return !interrupted.load();
}

// How long to wait before retry number `retry` (1-based), or -1 when the
// service asked for a longer pause than we are willing to make.
int RetryWaitMs(const LookupResult& result, int retry,
                const RunSettings& settings) {
  if (result.retryAfterSeconds >= 0) {
    if (result.retryAfterSeconds > settings.maxRetryAfterSeconds) return -1;
    // With retryWaitMs 1000, retry 1 waits 1000 ms and retry 2 waits 2000 ms. A Retry-After of 3
    // on retry 2 gives max(3000, 2000) = 3000 ms.
    return std::max(result.retryAfterSeconds * 1000,
                    settings.retryWaitMs << (retry - 1));
  }
  return settings.retryWaitMs << (retry - 1);
}

}  // namespace

std::string_view RunEndName(RunEnd end) {
  switch (end) {
    case RunEnd::kDone:
      return "done";
    case RunEnd::kBudget:
      return "budget";
    case RunEnd::kRefused:
      return "refused";
    case RunEnd::kInterrupted:
      return "interrupted";
    // kStopped, and any value outside the enum, fall through to "stopped".
    case RunEnd::kStopped:
      break;
  }
  return "stopped";
}

RunReport RunLookups(ExpansionQueue& queue, const RunSettings& settings,
                     const UrlMaker& urlFor, const Exchanger& exchange,
                     const AnswerSource& known, const LookupSink& onLookup,
                     const std::atomic<bool>& interrupted) {
  RunReport report;
  int failuresInARow = 0;
  Clock::time_point nextRequest = Clock::now();
  const auto stop = [&](RunEnd end) {
    report.end = end;
    report.lookupsLeft = queue.pending.size();
    return report;
  };

  while (!queue.pending.empty()) {
    if (interrupted.load()) return stop(RunEnd::kInterrupted);
    // attempts starts at 0 because each request below adds one; a known answer brings its own
    // count.
    LookupRecord record{.query = queue.pending.front(), .attempts = 0};
    if (std::optional<LookupRecord> answer =
            known ? known(record.query) : std::nullopt) {
      record = std::move(*answer);
      // The queued query replaces the known record's own, so parent and depth are those of this
      // run.
      record.query = queue.pending.front();
    }
    const Text url =
        record.reusedLookup != 0 ? Text() : urlFor(record.query.text);
    while (record.reusedLookup == 0) {
      // The budget is checked before every attempt, retries included, so no request is sent once
      // maxRequests have gone. The unfinished lookup stays queued.
      if (report.requests >= settings.maxRequests) return stop(RunEnd::kBudget);
      if (!WaitUntil(nextRequest, interrupted)) {
        return stop(RunEnd::kInterrupted);
      }
      ++report.requests;
      ++record.attempts;
      record.result = ReadExchange(exchange(url));
      // The delay counts from the end of this exchange, not from its start.
      nextRequest = Clock::now() + std::chrono::milliseconds(settings.delayMs);
      // A lookup cut short by an interrupt has no outcome: it stays queued.
      if (interrupted.load()) return stop(RunEnd::kInterrupted);
      // With retries 2 a lookup gets at most 3 attempts: attempts exceeds 2 only after the third.
      if (!IsRetryable(record.result) || record.attempts > settings.retries) {
        break;
      }
      const int waitMs = RetryWaitMs(record.result, record.attempts, settings);
      if (waitMs < 0) break;
      nextRequest = std::max(nextRequest,
                             Clock::now() + std::chrono::milliseconds(waitMs));
    }
    queue.pending.pop_front();
    QueueExpansion(queue, record.query, record.result.suggestions,
                   settings.expansion);
    if (!onLookup(record, queue)) return stop(RunEnd::kStopped);
    // A known answer counts too, so an unanswered one from the history adds to the failures in a
    // row.
    failuresInARow = IsAnswered(record.result.outcome) ? 0 : failuresInARow + 1;
    if (failuresInARow >= settings.failuresToStop) {
      return stop(RunEnd::kRefused);
    }
  }
  return stop(RunEnd::kDone);
}
