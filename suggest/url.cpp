/*
 * Builds a suggestion request URL from an origin, the fixed query head and tail of service.h, and
 * the escaped keyword.
 */
#include "suggest/url.h"

#include "suggest/service.h"
#include "text/percent.h"

Text ServiceOrigin() { return ConcatText("https://", SuggestionHost); }

Text SuggestionUrl(const Text& keyword, std::string_view origin) {
  // An empty origin falls back to the service's own. The last UrlEncode argument is true here and
  // false in SuggestionUrlUtf8.
  return ConcatText(origin.empty() ? ServiceOrigin() : Text(origin),
                    kSuggestionUrlHead, UrlEncode(keyword, false, true),
                    kSuggestionUrlTail);
}

Text SuggestionUrlUtf8(std::string_view origin, std::string_view utf8Keyword) {
  return ConcatText(origin, kSuggestionUrlHead,
                    UrlEncode(Text(utf8Keyword), false, false),
                    kSuggestionUrlTail);
}
