/*
 * Records finished lookups in the history on a background thread and reports each one only after
 * its batch is stored. Without a history, Submit reports at once on the caller's thread. Loop
 * takes everything queued at each wake, stores it with consecutive ordinals, and stops at the
 * first failed write; after that, Submit refuses more. Finish, also run by the destructor, lets
 * the thread drain the queue, joins it, and says whether every write succeeded.
 */
#include "cli/recorder.h"

#include "cli/recording.h"

LookupRecorder::LookupRecorder(HistoryStore* history, std::int64_t run,
                               Report report)
    : history_(history), run_(run), report_(std::move(report)) {
  if (history_) thread_ = std::thread(&LookupRecorder::Loop, this);
}

LookupRecorder::~LookupRecorder() { (void)Finish(); }

bool LookupRecorder::Submit(FinishedLookup lookup) {
  if (!history_) {
    report_(lookup);
    return true;
  }
  {
    std::lock_guard lock(mutex_);
    if (failed_) return false;
    waiting_.push_back(std::move(lookup));
    // The time is taken at Submit, not when the batch is written.
    times_.push_back(UnixNow());
  }
  wake_.notify_one();
  return true;
}

bool LookupRecorder::Finish() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      finishing_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  std::lock_guard lock(mutex_);
  return !failed_;
}

std::string LookupRecorder::Error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void LookupRecorder::Loop() {
  for (;;) {
    std::vector<FinishedLookup> batch;
    std::vector<std::int64_t> times;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return !waiting_.empty() || finishing_; });
      // Returns only once the queue is empty, so Finish still drains what was submitted before it.
      if (waiting_.empty()) return;
      batch.swap(waiting_);
      times.swap(times_);
    }
    std::vector<StoredLookup> stored;
    stored.reserve(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
      stored.push_back(ToStored(batch[i].record, times[i]));
    }
    if (!history_->RecordLookups(run_, nextOrdinal_, stored)) {
      std::lock_guard lock(mutex_);
      failed_ = true;
      error_ = history_->LastError();
      waiting_.clear();
      times_.clear();
      return;
    }
    // The ordinals advance only after a successful write, so the next batch continues right after
    // this one.
    nextOrdinal_ += static_cast<std::int64_t>(batch.size());
    for (const FinishedLookup& lookup : batch) report_(lookup);
  }
}
