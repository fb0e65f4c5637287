// Where output goes: standard output as it comes, or a file written whole at
// the end. UTF-8 pieces are converted to the chosen encoding; UTF-8 CSV gets
// its byte-order mark in front.
#pragma once

#include <cstddef>
#include <string>

#include "cli/output.h"

class OutputSink {
 public:
  // `file` empty or "-": standard output.
  OutputSink(const std::string& file, OutputFormat format,
             OutputEncoding encoding);

  void Emit(const std::string& utf8);
  // Writes the file (when there is one); false when it could not be
  // written, after saying so on standard error. Says how many characters
  // GBK lacked.
  bool Finish();

 private:
  std::string file_;
  OutputEncoding encoding_;
  bool byteOrderMarkDue_;
  std::string fileBytes_;
  std::size_t substituted_ = 0;
};

// "finder-cli: message" on standard error.
void Say(const std::string& message);
