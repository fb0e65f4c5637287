// Recording a run's lookups in the history on a thread of its own. Each
// lookup is reported (written out, shown in the progress line) only once it
// is committed, so whatever was reported survives a kill; and the run never
// waits for the disk: lookups that finish while a commit runs go into the
// next commit together.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/run.h"
#include "history/store.h"

// A finished lookup with what the progress line shows after it.
struct FinishedLookup {
  LookupRecord record;
  std::size_t queued = 0;  // lookups still queued
  std::string next;        // the next query, or empty
};

class LookupRecorder {
 public:
  using Report = std::function<void(const FinishedLookup&)>;

  // Without a history each lookup is reported at once, on the caller's
  // thread.
  LookupRecorder(HistoryStore* history, std::int64_t run, Report report);
  ~LookupRecorder();
  LookupRecorder(const LookupRecorder&) = delete;
  LookupRecorder& operator=(const LookupRecorder&) = delete;

  // False once recording has failed: the run should stop.
  bool Submit(FinishedLookup lookup);
  // Records and reports what is left, and ends the thread; false when any
  // recording failed (Error() says why). Lookups not recorded are not
  // reported.
  bool Finish();
  [[nodiscard]] std::string Error() const;

 private:
  void Loop();

  HistoryStore* history_;
  std::int64_t run_;
  Report report_;
  std::int64_t nextOrdinal_ = 1;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<FinishedLookup> waiting_;
  std::vector<std::int64_t> times_;
  bool finishing_ = false;
  bool failed_ = false;
  std::string error_;
  std::thread thread_;  // last: started once the rest is ready
};
