/*
 * Turns a SuggestionExchange into a LookupResult. Status 0 becomes a network error, and any status
 * other than 200 an HTTP error with its Retry-After seconds. A 200 whose body ReadSuggestionReply
 * rejects becomes a bad reply described by the problem, the content type and the first bytes; any
 * other 200 gives terms or none. Outcome names map both ways, and every error text is cut to a
 * valid UTF-8 prefix.
 */
#include "suggest/lookup.h"

#include <charconv>

#include "text/utf8.h"

namespace {

constexpr std::size_t kShownBytes = 60;

// The first bytes of a reply that did not read, safe to print: cut to whole
// UTF-8 characters, control bytes shown as spaces.
std::string FirstBytes(const Bytes& body) {
  // Copies at most 60 bytes, then cuts back to whole UTF-8 characters. "..." is added whenever
  // anything was left out, so a 100-byte body shows at most 60 bytes followed by "...".
  std::string text(body.begin(),
                   body.begin() + static_cast<std::ptrdiff_t>(
                                      std::min(body.size(), kShownBytes)));
  text.resize(ValidUtf8Prefix(text));
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return body.size() > text.size() ? text + "..." : text;
}

// Only a whole-value decimal integer counts: "120" gives 120 and "-5" gives -5, while an empty
// value, a date or "120s" gives -1.
int RetryAfterSeconds(const Text& headers) {
  const Text value = ResponseHeader(headers, "Retry-After");
  int seconds = -1;
  const auto [end, error] =
      std::from_chars(value.data(), value.data() + value.size(), seconds);
  if (error != std::errc() || end != value.data() + value.size()) return -1;
  return seconds;
}

}  // namespace

// kNetworkError, and any value outside the listed ones, falls through to "network-error".
std::string_view OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kTerms:
      return "terms";
    case Outcome::kNone:
      return "none";
    case Outcome::kHttpError:
      return "http-error";
    case Outcome::kBadReply:
      return "bad-reply";
    case Outcome::kNetworkError:
      break;
  }
  return "network-error";
}

// "network-error" itself is not in the list, yet it still maps back correctly through the
// fallback, as does every unknown name.
Outcome OutcomeFromName(std::string_view name) {
  for (const Outcome outcome : {Outcome::kTerms, Outcome::kNone,
                                Outcome::kHttpError, Outcome::kBadReply}) {
    if (OutcomeName(outcome) == name) return outcome;
  }
  return Outcome::kNetworkError;
}

bool IsAnswered(Outcome outcome) {
  return outcome == Outcome::kTerms || outcome == Outcome::kNone;
}

LookupResult ReadExchange(const SuggestionExchange& exchange) {
  LookupResult result;
  result.status = exchange.status;
  if (exchange.status == 0) {
    result.outcome = Outcome::kNetworkError;
    result.error = exchange.error;
    // The error comes from the request object and may not be UTF-8, which LookupResult's error
    // must be.
    result.error.resize(ValidUtf8Prefix(result.error));
    return result;
  }
  if (exchange.status != 200) {
    result.outcome = Outcome::kHttpError;
    result.error = "HTTP " + std::to_string(exchange.status);
    result.retryAfterSeconds = RetryAfterSeconds(exchange.headers);
    return result;
  }
  const std::string_view body(
      reinterpret_cast<const char*>(exchange.body.data()),
      exchange.body.size());
  ReplyReading reading = ReadSuggestionReply(body);
  if (!reading.reads) {
    result.outcome = Outcome::kBadReply;
    std::string contentType = ResponseHeader(exchange.headers, "Content-Type");
    contentType.resize(ValidUtf8Prefix(contentType));
    result.error = reading.problem + "; content type \"" + contentType +
                   "\"; begins \"" + FirstBytes(exchange.body) + "\"";
    return result;
  }
  result.suggestions = std::move(reading.suggestions);
  result.outcome =
      result.suggestions.empty() ? Outcome::kNone : Outcome::kTerms;
  return result;
}

// Bad replies and 4xx statuses other than 429 are not retried: asking again would get the same
// answer.
bool IsRetryable(const LookupResult& result) {
  return result.outcome == Outcome::kNetworkError || result.status == 429 ||
         (result.status >= 500 && result.status <= 599);
}
