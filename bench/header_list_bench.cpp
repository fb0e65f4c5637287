// Growth of the request header list handed to libcurl for a header block
// of n lines, n doubling from 1,000 to 64,000: items per second stay level
// when building it is linear.
#include <benchmark/benchmark.h>

#include <string>

#include "http/request_object_setup.h"

namespace {

void DoublingSizes(benchmark::internal::Benchmark* b) {
  for (int n = 1000; n <= 64000; n *= 2) b->Arg(n);
}

void BM_HeaderList(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TransferRequest request;
  for (int i = 0; i < n; ++i) {
    request.headers.emplace_back("X-Header-" + std::to_string(i),
                                 i % 7 == 0 ? "" : "value");
  }
  for (auto _ : state) {
    bool ok = false;
    const CurlSlist list = HeaderList(request, ok);
    if (!ok) {
      state.SkipWithError("out of memory");
      break;
    }
    benchmark::DoNotOptimize(list.get());
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_HeaderList)
    ->Apply(DoublingSizes)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
