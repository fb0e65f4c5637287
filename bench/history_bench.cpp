// The history of finder-cli: recording lookups of 10 terms each, one
// transaction a lookup as a run makes them, and the diff of two runs of
// 10,000 queries; each in a file (WAL) and in memory, side by side.
#include <benchmark/benchmark.h>

#include <string>

#include "cli/diff.h"
#include "cli/recording.h"
#include "history/store.h"
#include "testing/scratch.h"

namespace {

// Builds a lookup of ten terms in which `variant` rotates the terms across the ranks and adds
// itself to each score: with variant 0, rank 0 holds term 0 scored "0"; with variant 1, rank 0
// holds term 1 scored "101".
StoredLookup Lookup(int query, int variant) {
  StoredLookup lookup;
  lookup.query = "keyword " + std::to_string(query);
  lookup.keyword = lookup.query;
  lookup.result.outcome = Outcome::kTerms;
  lookup.result.status = 200;
  for (int rank = 0; rank < 10; ++rank) {
    // A variant moves one term and renumbers another.
    const int term = (rank + variant) % 10;
    lookup.result.suggestions.push_back(
        {"term " + std::to_string(query) + " " + std::to_string(term),
         std::to_string(term * 100 + variant)});
  }
  lookup.time = 1000 + query;
  return lookup;
}

// Keeps only the store from what HistoryStore::Open returns.
std::unique_ptr<HistoryStore> Open(const std::filesystem::path& path) {
  return std::move(HistoryStore::Open(path).store);
}

// range(0) is the number of lookups and range(1) chooses ":memory:" over a file; a fresh store and
// run are made with timing paused, so only the RecordLookup calls are measured.
void BM_RecordLookups(benchmark::State& state) {
  const bool inMemory = state.range(1) != 0;
  const int count = static_cast<int>(state.range(0));
  std::vector<StoredLookup> lookups;
  for (int i = 0; i < count; ++i) lookups.push_back(Lookup(i, 0));
  for (auto _ : state) {
    state.PauseTiming();
    const ScratchDirectory scratch;
    auto store = Open(inMemory ? ":memory:" : scratch.path() / "h.sqlite3");
    const std::int64_t run = store->BeginRun(0, 1, {"k"}, "{}", "o");
    state.ResumeTiming();
    for (int i = 0; i < count; ++i) {
      // Lookups are numbered from 1 within the run.
      if (!store->RecordLookup(run, i + 1, lookups[i])) {
        state.SkipWithError("not recorded");
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetLabel(inMemory ? "in memory" : "file, WAL");
}
BENCHMARK(BM_RecordLookups)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Both runs are recorded once, outside the timed loop; run b uses variant i % 3, so only queries
// with i % 3 == 0 are stored alike in both runs.
void BM_DiffRuns(benchmark::State& state) {
  const bool inMemory = state.range(1) != 0;
  const int count = static_cast<int>(state.range(0));
  const ScratchDirectory scratch;
  auto store = Open(inMemory ? ":memory:" : scratch.path() / "h.sqlite3");
  const std::int64_t a = store->BeginRun(0, 1, {"k"}, "{}", "o");
  const std::int64_t b = store->BeginRun(0, 2, {"k"}, "{}", "o");
  for (int i = 0; i < count; ++i) {
    (void)store->RecordLookup(a, i + 1, Lookup(i, 0));
    (void)store->RecordLookup(b, i + 1, Lookup(i, i % 3));
  }
  std::size_t changed = 0;
  // Each iteration reads both runs back from the store, so the timing covers the reads and
  // conversions as well as the diff and its output.
  for (auto _ : state) {
    std::vector<LookupRecord> runA, runB;
    for (StoredLookup& s : store->LookupsOfRun(a))
      runA.push_back(FromStored(std::move(s)));
    for (StoredLookup& s : store->LookupsOfRun(b))
      runB.push_back(FromStored(std::move(s)));
    const std::vector<QueryDiff> diffs = DiffLookups(runA, runB);
    // Reset each iteration so the counter reports one diff's number of queries with changes, not a
    // sum over iterations.
    changed = 0;
    for (const QueryDiff& d : diffs) changed += d.changes.empty() ? 0 : 1;
    benchmark::DoNotOptimize(WriteDiff(diffs, OutputFormat::kLines));
  }
  state.counters["queries_changed"] = static_cast<double>(changed);
  state.SetLabel(inMemory ? "in memory" : "file, WAL");
}
BENCHMARK(BM_DiffRuns)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
