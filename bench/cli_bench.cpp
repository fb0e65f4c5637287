// The lookups of finder-cli, 10,000 in one run against an HTTPS server on
// 127.0.0.1 (in a child process) with no delay: the lookups per second, and
// the resident memory after the 100th and the 10,000th lookup. Exits
// non-zero when memory grew by more than 1 MiB in between or a lookup
// failed (memory is not judged under AddressSanitizer, whose quarantine
// holds freed memory).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/process_stats.h"
#include "cli/output.h"
#include "cli/run.h"
#include "http/request_object.h"
#include "suggest/url.h"

namespace {

constexpr int kLookups = 10000;
constexpr int kEarly = 100;
constexpr long kGrowthLimitKib = 1024;

bool failedRun = false;

void AnswerSuggestions(const ReceivedRequest&, ServerConnection& connection) {
  connection.Write(HttpResponse(
      200, {"Content-Type: text/javascript; charset=UTF-8"},
      "jsonp1199({\"result\":[[\"\xE4\xB8\xAD\xE6\x96\x87\",\"12\"],"
      "[\"term two\",\"3\"],[\"three\",\"x\"]]})"));
}

void BM_CliLookups(benchmark::State& state) {
  const ForkedServer server(AnswerSuggestions);
  if (server.Port() == 0) {
    state.SkipWithError("server did not start");
    return;
  }
  std::shared_ptr<RequestObject> object = RequestObject::Create();
  object->SetCertificateAuthorityFile(SharedTestCertificates().authorityFile);
  const ExchangeOptions options{.requestObject = object};
  const std::string origin = server.Origin();

  long rssEarly = 0, rssLate = 0;
  int failed = 0, done = 0;
  for (auto _ : state) {
    ExpansionQueue queue;
    std::vector<std::string> keywords;
    for (int i = 1; i <= kLookups; ++i) {
      keywords.push_back("keyword " + std::to_string(i));
    }
    QueueKeywords(queue, keywords);
    const std::unique_ptr<OutputWriter> writer =
        MakeWriter(OutputFormat::kJson);
    std::size_t written = 0;
    const std::atomic<bool> notInterrupted{false};
    RunLookups(
        queue, {.delayMs = 0, .maxRequests = 10 * kLookups},
        [&](const std::string& q) { return SuggestionUrlUtf8(origin, q); },
        [&](const Text& url) { return ExchangeWithService(url, options); },
        nullptr,
        [&](const LookupRecord& record, const ExpansionQueue&) {
          written += writer->Lookup(record).size();
          if (record.result.outcome != Outcome::kTerms) ++failed;
          ++done;
          if (done == kEarly) rssEarly = ResidentKib();
          return true;
        },
        notInterrupted);
    rssLate = ResidentKib();
    benchmark::DoNotOptimize(written);
  }
  std::printf(
      "after %d lookups: RSS %ld KiB\nafter %d lookups: RSS %ld KiB\n"
      "growth: %+ld KiB (limit %ld); failed lookups: %d\n",
      kEarly, rssEarly, kLookups, rssLate, rssLate - rssEarly, kGrowthLimitKib,
      failed);
  state.counters["lookups_per_s"] =
      benchmark::Counter(done, benchmark::Counter::kIsRate);
  bool grew = rssLate - rssEarly > kGrowthLimitKib;
#ifdef FINDER_ASAN
  grew = false;
#endif
  if (failed > 0 || grew) {
    failedRun = true;
    state.SkipWithError(failed > 0 ? "lookups failed" : "memory grew");
  }
}
BENCHMARK(BM_CliLookups)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return failedRun ? 1 : 0;
}
