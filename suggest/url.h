// The request URL of the suggestion service for one keyword.
#pragma once

#include <string_view>

#include "text/text.h"

// The service's own origin: "https://" + SuggestionHost.
[[nodiscard]] Text ServiceOrigin();

// The URL for `keyword` (GBK), every byte of its UTF-8 form escaped, as the
// window sends it; at `origin` when one is given (a test server).
[[nodiscard]] Text SuggestionUrl(const Text& keyword,
                                 std::string_view origin = {});

// The URL for a keyword already in UTF-8, at `origin` ("https://host[:port]",
// no trailing slash); every byte of the keyword escaped.
[[nodiscard]] Text SuggestionUrlUtf8(std::string_view origin,
                                     std::string_view utf8Keyword);
