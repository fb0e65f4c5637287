#include "cli/progress.h"

std::string ProgressLine(const ProgressCounts& counts,
                         const std::string& current) {
  std::string line = "[" + std::to_string(counts.done) + "/" +
                     std::to_string(counts.planned) + "] ";
  // A long query would wrap and break the rewriting in place.
  constexpr std::size_t kShownQueryBytes = 40;
  if (current.size() > kShownQueryBytes) {
    std::size_t cut = kShownQueryBytes;
    while (cut > 0 && (static_cast<unsigned char>(current[cut]) & 0xC0) == 0x80)
      --cut;
    line += current.substr(0, cut) + "...";
  } else {
    line += current;
  }
  line += " | " + std::to_string(counts.uniqueTerms) + " terms";
  if (counts.cached > 0)
    line += " | " + std::to_string(counts.cached) + " cached";
  if (counts.failures > 0) {
    line += " | " + std::to_string(counts.failures) + " failed";
  }
  return line;
}

void ProgressDisplay::Show(const std::string& line) {
  if (!enabled_) return;
  // Carriage return and "erase to end of line": the line is redrawn.
  std::fprintf(stream_, "\r\x1b[K%s", line.c_str());
  std::fflush(stream_);
  shown_ = true;
}

void ProgressDisplay::Clear() {
  if (!shown_) return;
  std::fprintf(stream_, "\r\x1b[K");
  std::fflush(stream_);
  shown_ = false;
}
