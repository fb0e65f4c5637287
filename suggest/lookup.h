// What one lookup came to. Every exchange with the service ends in exactly
// one outcome: terms or none when the service answered and its reply reads,
// otherwise the kind of failure with what is known about it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "suggest/exchange.h"
#include "suggest/reply.h"

enum class Outcome {
  kTerms,         // HTTP 200, the reply reads, at least one term
  kNone,          // HTTP 200, the reply reads, no term
  kHttpError,     // any other status
  kBadReply,      // HTTP 200 but not the expected shape
  kNetworkError,  // no answer at all
};

// "terms", "none", "http-error", "bad-reply", "network-error".
[[nodiscard]] std::string_view OutcomeName(Outcome outcome);

// The outcome of a name that OutcomeName gives; network-error for others.
[[nodiscard]] Outcome OutcomeFromName(std::string_view name);

// Terms and none: the service answered the question.
[[nodiscard]] bool IsAnswered(Outcome outcome);

struct LookupResult {
  Outcome outcome = Outcome::kNetworkError;
  int status = 0;       // 0 when nothing came back
  std::string error{};  // empty for terms and none; UTF-8
  std::vector<Suggestion> suggestions{};
  int retryAfterSeconds = -1;  // a Retry-After in seconds, when given
};

[[nodiscard]] LookupResult ReadExchange(const SuggestionExchange& exchange);

// Worth asking again: no answer, 429 (too many requests) or a 5xx status.
[[nodiscard]] bool IsRetryable(const LookupResult& result);
