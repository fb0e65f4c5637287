// Reading the keywords of a run: one per line, blank lines skipped, in UTF-8
// (a byte-order mark accepted) or GBK. Keywords come back in UTF-8. Input
// that is not valid in its encoding is refused with the line it is on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class InputEncoding { kUtf8, kGbk };

// The service is asked for nothing longer than this (bytes of UTF-8).
inline constexpr std::size_t kMaxKeywordBytes = 256;

struct KeywordReading {
  std::vector<std::string> keywords;  // UTF-8, in the input's order
  std::string error;                  // "line 3: ..."; empty when all read
};

// Each line is trimmed of spaces, tabs and CRs at both ends; a line that is
// left empty is skipped. LF and CR LF both end a line.
[[nodiscard]] KeywordReading ReadKeywords(std::string_view input,
                                          InputEncoding encoding);

// Why `keyword` (UTF-8) cannot be asked for, or empty when it can.
[[nodiscard]] std::string KeywordProblem(std::string_view keyword);
