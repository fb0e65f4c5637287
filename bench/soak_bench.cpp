// Soak: 1,000 searches in one process, each through the same routines as the
// search command (the URL, the exchange with the service's header block, the
// reply decoded and its terms taken out), against an HTTPS server on
// 127.0.0.1 that runs in a child process so that its own bookkeeping stays
// out of the figures. Prints the resident memory (KiB) and the open file
// descriptors after the first 10 searches and after all 1,000, and exits
// non-zero when descriptors grew at all or memory grew by more than
// kRssSlackKib (not judged under AddressSanitizer, whose quarantine holds
// freed memory; LeakSanitizer judges leaks at exit there). Under valgrind,
// pass --freelist-vol=0 so that freed blocks are reused as they are here.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/process_stats.h"
#include "http/request_test_support.h"
#include "suggest/exchange.h"
#include "suggest/terms.h"
#include "suggest/url.h"

namespace {

constexpr int kSearches = 1000;
constexpr int kWarmUp = 10;
// Allocator noise; a leak of 600 bytes a search already exceeds it.
constexpr long kRssSlackKib = 512;

bool grew = false;

// A suggestion reply as the service sends it: JSONP in UTF-8 with the
// length of the escaped keyword echoed, three terms, and two cookies.
void AnswerSuggestions(const ReceivedRequest& request,
                       ServerConnection& connection) {
  // The path's escapes would take the quotes after them: echo its length.
  const std::string body =
      "jsonp1199({\"result\":[[\"\xE4\xB8\xAD\xE6\x96\x87%E4%B8%AD\",\"1\"],"
      "[\"term two\",\"2\"],[\"path of " +
      std::to_string(request.Path().size()) + " bytes\",\"3\"]]})";
  connection.Write(
      HttpResponse(200,
                   {"Content-Type: text/html; charset=UTF-8",
                    "Set-Cookie: cna=abc; Path=/; Domain=127.0.0.1",
                    "set-cookie: t=deleted; Max-Age=0"},
                   body));
}

int Search(const std::string& base, const Text& keyword) {
  const Text reply =
      ReplyAsText(ExchangeWithService(SuggestionUrl(keyword, base)).body);
  TextList terms;
  return SuggestedTerms(reply, terms);
}

void BM_SoakSearches(benchmark::State& state) {
  const ForkedServer server(AnswerSuggestions);
  if (server.Port() == 0) {
    state.SkipWithError("server did not start");
    return;
  }
  const std::string base = server.Origin();
  // Certificates are checked: the objects trust the test authority.
  const ScopedRequestObjectFactory trusting;
  const Text keywords[] = {"\xD6\xD0\xCE\xC4", "abc", "a b%c", "\xA1\xA1x"};

  long rssAfterWarmUp = 0, fdsAfterWarmUp = 0, failed = 0;
  for (auto _ : state) {
    for (int i = 1; i <= kSearches; ++i) {
      if (Search(base, ConcatText(keywords[i % 4], std::to_string(i))) != 3)
        ++failed;
      if (i == kWarmUp) {
        rssAfterWarmUp = ResidentKib();
        fdsAfterWarmUp = OpenDescriptors();
      }
    }
  }
  const long rss = ResidentKib(), fds = OpenDescriptors();

  std::printf(
      "after %d searches: RSS %ld KiB, %ld open descriptors\n"
      "after %d searches: RSS %ld KiB, %ld open descriptors\n"
      "growth: RSS %+ld KiB, descriptors %+ld; failed searches: %ld\n",
      kWarmUp, rssAfterWarmUp, fdsAfterWarmUp, kSearches, rss, fds,
      rss - rssAfterWarmUp, fds - fdsAfterWarmUp, failed);
  state.counters["rss_kib_10"] = double(rssAfterWarmUp);
  state.counters["rss_kib_1000"] = double(rss);
  state.counters["fds_10"] = double(fdsAfterWarmUp);
  state.counters["fds_1000"] = double(fds);
  state.counters["searches_per_s"] =
      benchmark::Counter(kSearches, benchmark::Counter::kIsRate);

  bool rssGrew = rss - rssAfterWarmUp > kRssSlackKib;
#ifdef FINDER_ASAN
  rssGrew = false;
#endif
  if (failed > 0) {
    grew = true;
    state.SkipWithError("searches failed");
  } else if (fds != fdsAfterWarmUp || rssGrew) {
    grew = true;
    state.SkipWithError("memory or descriptors grew");
  }
}
BENCHMARK(BM_SoakSearches)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return grew ? 1 : 0;
}
