/*
 * Runs one GET to the suggestion service through HttpRequest with a copy of SearchHeaderBlock, and
 * collects the body, status and response headers into a SuggestionExchange. A request object from
 * the options is reused; otherwise MakeRequestObject makes one. ResponseHeader and ReplyAsText
 * read the exchange's parts afterward.
 */
#include "suggest/exchange.h"

#include "http/request.h"
#include "suggest/service.h"
#include "text/find.h"
#include "text/percent.h"

SuggestionExchange ExchangeWithService(const Text& url,
                                       const ExchangeOptions& options) {
  std::shared_ptr<RequestObject> object =
      options.requestObject ? options.requestObject : MakeRequestObject();
  SuggestionExchange exchange;
  if (!object) {
    exchange.error = "no HTTP handle could be made";
    return exchange;
  }
  // The block is copied because HttpRequest writes its completed form back through the pointer,
  // and the shared block must stay as it is.
  Text headers(SearchHeaderBlock);
  exchange.body = HttpRequest(url, {.method = 0,
                                    .headers = &headers,
                                    .returnedHeaders = &exchange.headers,
                                    .returnedStatus = &exchange.status,
                                    .proxyAddress = options.proxyAddress,
                                    .timeoutSeconds = options.timeoutSeconds,
                                    .proxyUser = options.proxyUser,
                                    .proxyPassword = options.proxyPassword,
                                    .requestObject = object});
  // The object keeps its last error; it belongs to this exchange only when
  // the exchange failed.
  if (exchange.status == 0) {
    // An empty last error still gives a non-empty reason, so a status of 0 always comes with an
    // error text.
    exchange.error =
        object->LastError().empty() ? Text("no answer") : object->LastError();
  }
  return exchange;
}

// Both names are upper-cased so letter case does not matter; lines are split at CR LF and the
// first matching line wins.
Text ResponseHeader(const Text& headers, std::string_view name) {
  const Text wanted = ToUpperCase(name);
  for (const Text& line : SplitText(headers, "\r\n")) {
    if (CompareText(ToUpperCase(HeaderName(line)), wanted) == 0) {
      return HeaderValue(line);
    }
  }
  return {};
}

Text ReplyAsText(const Bytes& body) { return UrlDecode(ToText(body), true); }
