// One exchange with the suggestion service: the GET with the service's
// header block, and what came back. Nothing is thrown: a failed exchange
// has status 0 and says why in `error`.
#pragma once

#include <memory>

#include "http/request_object.h"
#include "text/text.h"

struct SuggestionExchange {
  Bytes body;
  int status = 0;  // 0: no answer
  Text headers;    // the response's header lines, joined by CR LF
  Text error;      // why there was no answer; empty otherwise
};

struct ExchangeOptions {
  // Reused across calls, so that one connection serves many lookups; null
  // makes a new object for this call.
  std::shared_ptr<RequestObject> requestObject{};
  int timeoutSeconds = 0;  // below 1: 15 s
  Text proxyAddress{};     // host:port; empty goes direct
  Text proxyUser{};
  Text proxyPassword{};
};

[[nodiscard]] SuggestionExchange ExchangeWithService(
    const Text& url, const ExchangeOptions& options = {});

// The value of the first header line named `name` (any letter case), or
// empty.
[[nodiscard]] Text ResponseHeader(const Text& headers, std::string_view name);

// The window's reading of a reply: escapes decoded, UTF-8 turned into GBK.
[[nodiscard]] Text ReplyAsText(const Bytes& body);
