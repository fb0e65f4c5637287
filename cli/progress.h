// The progress line on standard error: one line, rewritten in place, shown
// only when standard error is a terminal and the run is not quiet.
#pragma once

#include <cstdio>
#include <string>

struct ProgressCounts {
  std::size_t done = 0;
  std::size_t planned = 0;  // done + still queued
  std::size_t uniqueTerms = 0;
  std::size_t failures = 0;
  std::size_t cached = 0;
};

// "[12/48] 连衣裙 a | 310 terms | 1 failed"
[[nodiscard]] std::string ProgressLine(const ProgressCounts& counts,
                                       const std::string& current);

class ProgressDisplay {
 public:
  ProgressDisplay(std::FILE* stream, bool enabled)
      : stream_(stream), enabled_(enabled) {}
  ~ProgressDisplay() { Clear(); }
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  void Show(const std::string& line);
  // Removes the line, so that a message can be printed in its place.
  void Clear();

 private:
  std::FILE* stream_;
  bool enabled_;
  bool shown_ = false;
};
