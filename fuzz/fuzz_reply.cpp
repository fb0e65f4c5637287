// The reading of suggestion replies on arbitrary bytes and statuses: every
// exchange ends in exactly the outcome its status and reading call for, a
// reply that reads reads the same once written back, and a reply built from
// any terms gives those terms back in order.
#include <nlohmann/json.hpp>

#include "fuzz/fuzz_input.h"
#include "suggest/lookup.h"
#include "suggest/reply.h"
#include "text/utf8.h"

namespace {

std::string Written(const std::vector<Suggestion>& suggestions) {
  nlohmann::json result = nlohmann::json::array();
  for (const Suggestion& s : suggestions) result.push_back({s.term, s.number});
  return "cb(" + nlohmann::json{{"result", result}}.dump() + ")";
}

void CheckOutcome(int status, const std::string& body) {
  SuggestionExchange exchange{.body = Bytes(body.begin(), body.end()),
                              .status = status,
                              .headers = "Content-Type: x",
                              .error = status == 0 ? "refused" : ""};
  const LookupResult result = ReadExchange(exchange);
  const ReplyReading reading = ReadSuggestionReply(body);
  Outcome want = Outcome::kNetworkError;
  if (status == 200) {
    want = !reading.reads                ? Outcome::kBadReply
           : reading.suggestions.empty() ? Outcome::kNone
                                         : Outcome::kTerms;
  } else if (status != 0) {
    want = Outcome::kHttpError;
  }
  FUZZ_CHECK(result.outcome == want);
  FUZZ_CHECK(IsAnswered(result.outcome) == result.error.empty());
  FUZZ_CHECK(IsValidUtf8(result.error));
  FUZZ_CHECK(result.outcome == Outcome::kTerms || result.suggestions.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const int status = input.PickValueInArray({0, 200, 200, 200, 404, 503});
  const bool buildReply = input.ConsumeBool();
  if (!buildReply) {
    const std::string body = input.ConsumeRemainingBytesAsString();
    CheckOutcome(status, body);
    const ReplyReading reading = ReadSuggestionReply(body);
    if (reading.reads) {
      for (const Suggestion& s : reading.suggestions) {
        FUZZ_CHECK(!s.term.empty() && IsValidUtf8(s.term));
      }
      // Terms are already decoded: only a term whose decoding would be
      // undone by a further decoding can differ, so compare the re-read of
      // an escape-free copy.
      const ReplyReading again =
          ReadSuggestionReply(Written(reading.suggestions));
      FUZZ_CHECK(again.reads);
      FUZZ_CHECK(again.suggestions.size() == reading.suggestions.size());
      for (std::size_t i = 0; i < again.suggestions.size(); ++i) {
        FUZZ_CHECK(again.suggestions[i].term ==
                   DecodeTermEscapes(reading.suggestions[i].term));
        FUZZ_CHECK(again.suggestions[i].number ==
                   reading.suggestions[i].number);
      }
    }
    return 0;
  }
  std::vector<Suggestion> terms;
  while (input.remaining_bytes() > 0 && terms.size() < 20) {
    std::string term = input.ConsumeRandomLengthString(24);
    term.resize(ValidUtf8Prefix(term));
    std::string number = input.ConsumeRandomLengthString(6);
    number.resize(ValidUtf8Prefix(number));
    if (!term.empty()) terms.push_back({term, number});
  }
  const std::string body = Written(terms);
  CheckOutcome(status, body);
  const ReplyReading reading = ReadSuggestionReply(body);
  FUZZ_CHECK(reading.reads);
  FUZZ_CHECK(reading.suggestions.size() == terms.size());
  for (std::size_t i = 0; i < terms.size(); ++i) {
    FUZZ_CHECK(reading.suggestions[i].term == DecodeTermEscapes(terms[i].term));
    FUZZ_CHECK(reading.suggestions[i].number == terms[i].number);
  }
  return 0;
}
