// Growth of the cookie steps that run after every exchange: merging n old
// with n received items, and collecting the cookies of n Set-Cookie lines,
// for n doubling from 1,000 to 64,000. When they grow linearly, items per
// second stay level across n and the fitted complexity reads O(N).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "http/cookies.h"

namespace {

// A two-byte GBK character in every name, so that lookups compare bytes
// from 0x80 up as well.
Text Name(int i, char letter = 'c') {
  return "\xC4\xE3" + Text(1, letter) + std::to_string(i);
}

// Old items c0..c(n-1); a few values hold spaces that the merge removes.
Text OldCookies(int n) {
  Text text;
  for (int i = 0; i < n; ++i) {
    if (i > 0) text += "; ";
    text += Name(i) + (i % 5 == 0 ? "=v " : "=v") + std::to_string(i);
  }
  return text;
}

// Received items c0..c(n-1): every fourth differs from its old name in
// letter case only and so leaves the old item standing, the others replace
// one; every eighth deletes its cookie, every sixteenth repeats the item
// before it.
Text ReceivedCookies(int n) {
  Text text;
  Text item;
  for (int i = 0; i < n; ++i) {
    if (i > 0) text += "; ";
    if (i % 16 != 15) {
      item = Name(i, i % 4 == 1 ? 'C' : 'c') +
             (i % 8 == 0 ? "=deleted" : "=w" + std::to_string(i));
    }
    text += item;
  }
  return text;
}

// n cookie lines in mixed letter case, with attributes or without, between
// other header lines.
Text ResponseHeaders(int n) {
  Text text = "HTTP/1.1 200 OK\r\nContent-Type: text/javascript";
  for (int i = 0; i < n; ++i) {
    text += i % 2 == 0 ? "\r\nSet-Cookie: " : "\r\nset-cookie: ";
    text += Name(i) + "=v" + std::to_string(i);
    if (i % 3 != 0) text += "; Path=/; HttpOnly";
    if (i % 4 == 0) text += "\r\nCache-Control: no-cache";
  }
  return text;
}

void DoublingSizes(benchmark::internal::Benchmark* b) {
  for (int n = 1000; n <= 64000; n *= 2) b->Arg(n);
}

// The inputs are copied in each iteration because the routines rewrite
// them in place; the copy is linear too and small beside the work.
void BM_MergeCookies(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Text old = OldCookies(n);
  const Text received = ReceivedCookies(n);
  for (auto _ : state) {
    Text cookies = old;
    Text receivedCopy = received;
    benchmark::DoNotOptimize(MergeCookies(cookies, receivedCopy));
  }
  state.SetItemsProcessed(state.iterations() * 2 * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_MergeCookies)
    ->Apply(DoublingSizes)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_CollectSetCookies(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Text headers = ResponseHeaders(n);
  for (auto _ : state) {
    Text copy = headers;
    benchmark::DoNotOptimize(CollectSetCookies(copy));
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_CollectSetCookies)
    ->Apply(DoublingSizes)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
