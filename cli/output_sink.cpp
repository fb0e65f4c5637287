/*
 * Sends the writers' UTF-8 pieces either to standard output, flushed piece by piece, or into a
 * buffer that Finish writes to the file in one step. Each piece is encoded first. The UTF-8 CSV
 * byte-order mark goes in front of the first piece only.
 */
#include "cli/output_sink.h"

#include <cstdio>
#include <iostream>

#include "files/replace_file.h"

void Say(const std::string& message) {
  std::cerr << "finder-cli: " << message << std::endl;
}

OutputSink::OutputSink(const std::string& file, OutputFormat format,
                       OutputEncoding encoding)
    : file_(file == "-" ? std::string() : file),
      encoding_(encoding),
      byteOrderMarkDue_(format == OutputFormat::kCsv &&
                        encoding == OutputEncoding::kUtf8) {}

void OutputSink::Emit(const std::string& utf8) {
  // An empty piece writes nothing, unless the mark is still due.
  if (utf8.empty() && !byteOrderMarkDue_) return;
  std::string bytes = EncodeOutput(utf8, encoding_, substituted_);
  if (byteOrderMarkDue_) {
    // The mark is inserted after encoding, so it is never converted itself.
    bytes.insert(0, kUtf8ByteOrderMark);
    byteOrderMarkDue_ = false;
  }
  if (!file_.empty()) {
    fileBytes_ += bytes;
    return;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

bool OutputSink::Finish() {
  if (substituted_ > 0) {
    Say(std::to_string(substituted_) +
        " characters that GBK lacks were written as \"?\"");
  }
  if (file_.empty()) return true;
  if (ReplaceFileAt(PathFromUtf8(file_),
                    Bytes(fileBytes_.begin(), fileBytes_.end()))) {
    return true;
  }
  Say(file_ + ": could not be written");
  return false;
}
