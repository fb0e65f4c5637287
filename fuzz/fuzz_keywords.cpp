// The keyword-file reader on arbitrary bytes, in both encodings: a file
// either reads whole or is refused with the number of a line it has; every
// keyword read is non-empty, well-formed UTF-8 within the length limit and
// without spaces at its ends or line breaks; and the keywords written back
// one per line read the same.
#include <algorithm>

#include "cli/input.h"
#include "fuzz/fuzz_input.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const InputEncoding encoding =
      input.ConsumeBool() ? InputEncoding::kGbk : InputEncoding::kUtf8;
  const std::string file = input.ConsumeRemainingBytesAsString();
  const KeywordReading reading = ReadKeywords(file, encoding);
  const std::size_t lines =
      static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n')) + 1;
  if (!reading.error.empty()) {
    FUZZ_CHECK(reading.keywords.empty());
    FUZZ_CHECK(reading.error.starts_with("line "));
    const std::size_t line = std::stoul(reading.error.substr(5));
    FUZZ_CHECK(line >= 1 && line <= lines);
    return 0;
  }
  FUZZ_CHECK(reading.keywords.size() <= lines);
  // A blank first line: a keyword that starts with U+FEFF must not be
  // taken for a byte-order mark when it is read again.
  std::string written = "\n";
  for (const std::string& k : reading.keywords) {
    FUZZ_CHECK(!k.empty() && k.size() <= kMaxKeywordBytes && IsValidUtf8(k));
    FUZZ_CHECK(k.find_first_of("\n\0", 0, 2) == std::string::npos);
    FUZZ_CHECK(k.front() != ' ' && k.front() != '\t' && k.back() != ' ' &&
               k.back() != '\t' && k.back() != '\r');
    written += k + "\n";
  }
  const KeywordReading again = ReadKeywords(written, InputEncoding::kUtf8);
  FUZZ_CHECK(again.error.empty() && again.keywords == reading.keywords);
  return 0;
}
