// The refinement tags of a reply on arbitrary "magic": whatever it holds,
// the reply reads exactly as it does without it (the same terms and
// numbers, in order), and every tag read is a non-empty title of a group
// numbered from 1.
#include <nlohmann/json.hpp>

#include "fuzz/fuzz_input.h"
#include "suggest/reply.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  nlohmann::json result = nlohmann::json::array();
  const int terms = input.ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < terms; ++i) {
    std::string term = input.ConsumeRandomLengthString(8);
    term.resize(ValidUtf8Prefix(term));
    result.push_back({term, std::to_string(i)});
  }
  // The magic: the fuzzer's bytes as JSON when they parse, as a string
  // otherwise; either way the reply stays valid JSON.
  std::string bytes = input.ConsumeRemainingBytesAsString();
  nlohmann::json magic = nlohmann::json::parse(bytes, nullptr, false);
  if (magic.is_discarded()) {
    bytes.resize(ValidUtf8Prefix(bytes));
    magic = bytes;
  }
  const std::string plain =
      "cb(" + nlohmann::json{{"result", result}}.dump() + ")";
  const std::string tagged =
      "cb(" + nlohmann::json{{"result", result}, {"magic", magic}}.dump() + ")";
  const ReplyReading without = ReadSuggestionReply(plain);
  const ReplyReading with = ReadSuggestionReply(tagged);
  FUZZ_CHECK(without.reads && with.reads);
  FUZZ_CHECK(with.suggestions.size() == without.suggestions.size());
  for (std::size_t i = 0; i < with.suggestions.size(); ++i) {
    FUZZ_CHECK(with.suggestions[i].term == without.suggestions[i].term);
    FUZZ_CHECK(with.suggestions[i].number == without.suggestions[i].number);
    FUZZ_CHECK(without.suggestions[i].tags.empty());
    for (const Tag& tag : with.suggestions[i].tags) {
      FUZZ_CHECK(!tag.title.empty() && tag.group >= 1);
    }
  }
  return 0;
}
