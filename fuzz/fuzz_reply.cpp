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

// The terms that a reply of `suggestions` must read as: decoded, trimmed,
// and without the ones left empty.
std::vector<Suggestion> Expected(const std::vector<Suggestion>& suggestions) {
  std::vector<Suggestion> expected;
  for (const Suggestion& s : suggestions) {
    std::string term = TrimTermSpaces(DecodeTermEscapes(s.term));
    if (!term.empty()) expected.push_back({term, s.number});
  }
  return expected;
}

void CheckTerms(const ReplyReading& reading,
                const std::vector<Suggestion>& want) {
  FUZZ_CHECK(reading.reads);
  FUZZ_CHECK(reading.suggestions.size() == want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    FUZZ_CHECK(reading.suggestions[i].term == want[i].term);
    FUZZ_CHECK(reading.suggestions[i].number == want[i].number);
  }
}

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
      // Written back, the terms read again as a further decoding and
      // trimming of them would give (escapes can hide escapes and spaces).
      CheckTerms(ReadSuggestionReply(Written(reading.suggestions)),
                 Expected(reading.suggestions));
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
  CheckTerms(ReadSuggestionReply(body), Expected(terms));
  return 0;
}
