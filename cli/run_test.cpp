/*
 * Tests RunLookups against a scripted fake service, using a URL maker that returns the query
 * unchanged so each script is keyed by query text. RunWith zeroes the delay and retry wait so no
 * test sleeps. It passes no answer source and collects each reported lookup as its query, outcome
 * name and attempt count. The tests cover retries, the budget, the stop after failures in a row,
 * breadth-first expansion, interrupts, reused answers and the order of tag queries.
 */
#include "cli/run.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Status 0 stands for a connection that failed, so only then is an error text set.
SuggestionExchange Reply(int status, std::string body,
                         std::string headers = "") {
  return {.body = Bytes(body.begin(), body.end()),
          .status = status,
          .headers = headers,
          .error = status == 0 ? "connection refused" : ""};
}

const SuggestionExchange kEmpty = Reply(200, R"(cb({"result":[]}))");

// Answers each query from its script, one entry a request; the last entry
// repeats. Queries without a script get an empty answer.
struct FakeService {
  std::map<std::string, std::vector<SuggestionExchange>> scripts;
  std::vector<std::string> asked;

  SuggestionExchange operator()(const Text& query) {
    asked.push_back(query);
    // operator[] adds an empty script for an unscripted query, which then gets kEmpty on every
    // request.
    auto& script = scripts[query];
    if (script.empty()) return kEmpty;
    SuggestionExchange next = script.front();
    if (script.size() > 1) script.erase(script.begin());
    return next;
  }
};

struct Seen {
  std::string query;
  std::string outcome;
  int attempts;
  bool operator==(const Seen&) const = default;
};

struct RunResult {
  RunReport report;
  std::vector<Seen> lookups;
};

RunResult RunWith(FakeService& service, std::vector<std::string> keywords,
                  RunSettings settings) {
  settings.delayMs = 0;
  settings.retryWaitMs = 0;
  ExpansionQueue queue;
  QueueKeywords(queue, keywords);
  RunResult run;
  const std::atomic<bool> notInterrupted{false};
  run.report = RunLookups(
      queue, settings, [](const std::string& q) { return Text(q); },
      [&](const Text& url) { return service(url); }, nullptr,
      [&](const LookupRecord& r, const ExpansionQueue&) {
        run.lookups.push_back({r.query.text,
                               std::string(OutcomeName(r.result.outcome)),
                               r.attempts});
        return true;
      },
      notInterrupted);
  return run;
}

TEST(RunLookups, RetriesBusyAndUnreachableButNotOtherFailures) {
  FakeService service;
  service.scripts["busy"] = {Reply(503, ""),
                             Reply(200, R"(cb({"result":[["t","1"]]}))")};
  service.scripts["slow down"] = {Reply(429, "", "Retry-After: 0"), kEmpty};
  service.scripts["gone"] = {Reply(404, "")};
  service.scripts["down"] = {Reply(0, "")};
  service.scripts["login"] = {Reply(200, "<html>login</html>")};
  const RunResult run =
      RunWith(service, {"busy", "slow down", "gone", "down", "login"}, {});
  // "busy" gets a 503 then terms, in 2 attempts. "slow down" gets a 429 with Retry-After 0, waits
  // max(0, 0) ms, then gets an empty list. "gone" and "login" fail once and are not retried.
  // "down" is refused on the first attempt and both retries. That makes 2+2+1+3+1 = 9 requests.
  EXPECT_EQ(run.lookups, (std::vector<Seen>{
                             {"busy", "terms", 2},
                             {"slow down", "none", 2},
                             {"gone", "http-error", 1},
                             {"down", "network-error", 3},
                             {"login", "bad-reply", 1},
                         }));
  EXPECT_EQ(run.report.end, RunEnd::kDone);
  EXPECT_EQ(run.report.requests, 9);
}

TEST(RunLookups, ARetryAfterBeyondTheLimitIsNotWaitedFor) {
  FakeService service;
  service.scripts["k"] = {Reply(503, "", "Retry-After: 31"), kEmpty};
  const RunResult run = RunWith(service, {"k"}, {});
  // Retry-After 31 exceeds the default limit of 30, so RetryWaitMs gives -1 and the 503 stands
  // after one attempt.
  EXPECT_EQ(run.lookups, (std::vector<Seen>{{"k", "http-error", 1}}));
}

TEST(RunLookups, BudgetStopsAtExactlyNRequests) {
  for (const int budget : {1, 5, 38}) {
    SCOPED_TRACE(budget);
    FakeService service;
    RunSettings settings{
        .expansion = {.depth = 1, .modifiers = DefaultModifiers()},
        .maxRequests = budget};
    const RunResult run = RunWith(service, {"k"}, settings);
    // Depth 1 with the default modifiers makes 37 queries: "k" and one per modifier. Since the
    // service suggests nothing, only the budget decides how many are asked. Budgets 1 and 5 end on
    // the budget with 36 and 32 left, while 38 finishes all 37.
    EXPECT_EQ(run.report.requests, std::min(budget, 37));
    EXPECT_EQ(service.asked.size(),
              static_cast<std::size_t>(std::min(budget, 37)));
    EXPECT_EQ(run.report.end, budget < 37 ? RunEnd::kBudget : RunEnd::kDone);
    EXPECT_EQ(run.report.lookupsLeft,
              static_cast<std::size_t>(37 - std::min(budget, 37)));
  }
}

TEST(RunLookups, StopsAfterFiveFailedLookupsInARow) {
  FakeService service;
  for (const char* q : {"a", "b", "c", "d", "e", "f"})
    service.scripts[q] = {Reply(403, "")};
  service.scripts["ok"] = {kEmpty};
  const RunResult run =
      RunWith(service, {"a", "ok", "b", "c", "d", "e", "f", "g"}, {});
  // The count: "a" fails (1), "ok" resets it (0), and "b" to "f" bring it to 5, so "g" is never
  // asked.
  EXPECT_EQ(run.report.end, RunEnd::kRefused);
  EXPECT_EQ(run.lookups.size(), 7u);  // the answered "ok" resets the count
  EXPECT_EQ(run.report.lookupsLeft, 1u);
}

TEST(RunLookups, ExpansionIsBreadthFirstAndTheSameEveryRun) {
  const auto once = [] {
    FakeService service;
    service.scripts["k"] = {
        Reply(200, R"(cb({"result":[["k1","1"],["k2","2"]]}))")};
    service.scripts["k1"] = {
        Reply(200, R"(cb({"result":[["k2","1"],["k3","2"]]}))")};
    RunSettings settings{.expansion = {.depth = 2, .modifiers = {"m"}}};
    RunWith(service, {"k"}, settings);
    return service.asked;
  };
  const std::vector<std::string> asked = once();
  // "k" queues "k m", "k1" and "k2". "k m" queues "k m m". "k1" queues "k1 m" and "k3", its "k2"
  // being queued already. "k2" queues "k2 m". The depth-2 queries expand no further.
  EXPECT_EQ(asked, (std::vector<std::string>{"k", "k m", "k1", "k2", "k m m",
                                             "k1 m", "k3", "k2 m"}));
  // A second run from fresh state must ask the same queries in the same order.
  EXPECT_EQ(once(), asked);
}

TEST(RunLookups, AnInterruptEndsTheRunBeforeTheNextRequest) {
  FakeService service;
  ExpansionQueue queue;
  QueueKeywords(queue, {"a", "b"});
  std::atomic<bool> interrupted{false};
  int lookups = 0;
  const RunReport report = RunLookups(
      queue, {.delayMs = 0}, [](const std::string& q) { return Text(q); },
      [&](const Text& url) {
        interrupted = true;  // as if Ctrl+C came during the exchange
        return service(url);
      },
      nullptr,
      [&](const LookupRecord&, const ExpansionQueue&) {
        ++lookups;
        return true;
      },
      interrupted);
  // RunLookups checks the flag right after the exchange, so "a" is dropped before it is popped or
  // reported, and both queries remain.
  EXPECT_EQ(report.end, RunEnd::kInterrupted);
  EXPECT_EQ(lookups, 0);  // a lookup cut short has no outcome
  EXPECT_EQ(report.lookupsLeft, 2u);
}

TEST(RunLookups, KnownAnswersCostNoRequestAndStillExpand) {
  FakeService service;
  ExpansionQueue queue;
  QueueKeywords(queue, {"known", "asked"});
  const std::atomic<bool> notInterrupted{false};
  std::vector<std::string> seen;
  const RunReport report = RunLookups(
      queue, {.expansion = {.depth = 1, .modifiers = {"m"}}, .delayMs = 0},
      [](const std::string& q) { return Text(q); },
      [&](const Text& url) { return service(url); },
      [](const Query& q) -> std::optional<LookupRecord> {
        if (q.text != "known") return std::nullopt;
        LookupRecord r;
        r.result.outcome = Outcome::kTerms;
        r.result.suggestions = {{"t", "1"}};
        r.reusedLookup = 42;
        return r;
      },
      [&](const LookupRecord& r, const ExpansionQueue&) {
        seen.push_back(r.query.text + (r.reusedLookup ? " (known)" : ""));
        return true;
      },
      notInterrupted);
  // "known" is reported without a request and still queues its suggestion "t" and "known m". The
  // answer source matches only the exact text "known", so "known m" is asked, making 4 requests.
  EXPECT_EQ(seen, (std::vector<std::string>{"known (known)", "asked", "known m",
                                            "t", "asked m"}));
  EXPECT_EQ(service.asked,
            (std::vector<std::string>{"asked", "known m", "t", "asked m"}));
  EXPECT_EQ(report.requests, 4);
}

TEST(Expansion, TagQueriesHotFirstAfterTheTerms) {
  const ExpansionSettings settings{
      .depth = 1, .modifiers = {"m"}, .withModifiers = false, .withTags = true};
  ExpansionQueue queue;
  QueueKeywords(queue, {"k"});
  const Query k = queue.pending.front();
  queue.pending.pop_front();
  QueueExpansion(queue, k,
                 {{"t1", "1", {{"red", false, 1}, {"big", true, 2}}},
                  {"t2", "2", {{"red", false, 1}}}},
                 settings);
  std::vector<std::string> texts;
  for (const Query& q : queue.pending) texts.push_back(q.text);
  // The term queries come first. Within t1, the tag marked true, "big", comes before "red"
  // although it is listed after it. With withModifiers false, no "k m" is queued.
  EXPECT_EQ(texts, (std::vector<std::string>{"t1", "t2", "t1 big", "t1 red",
                                             "t2 red"}));
}

}  // namespace
