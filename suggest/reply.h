// Reading a suggestion reply as the JSON it is. The service answers JSONP:
// callback({"result":[["term","number"],...],...}). The wrapper is removed
// and each element of "result" gives a term and the service's number beside
// it. Beside "result", a reply may hold "magic": the service's refinement
// tags, read tolerantly (a malformed or missing "magic" leaves the terms as
// they are). Texts stay UTF-8. A reply of any other shape does not read;
// nothing throws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Tag {
  std::string title;
  bool hot = false;  // the service marks it "hot"
  int group = 1;     // 1-based position of its group among the term's groups
  bool operator==(const Tag&) const = default;
};

struct Suggestion {
  // UTF-8; valid percent escapes decoded, spaces (full-width ones too) at
  // either end trimmed, as the window lists it.
  std::string term;
  std::string number;       // the second element as given; empty when absent
  std::vector<Tag> tags{};  // in the reply's order, group by group
};

struct ReplyReading {
  bool reads = false;
  std::vector<Suggestion> suggestions;  // in the reply's order
  std::string problem;                  // why it does not read
};

[[nodiscard]] ReplyReading ReadSuggestionReply(std::string_view body);

// The JSON text inside a JSONP wrapper "name(...)" (an optional "/**/" in
// front, ";" and spaces after); a body that is already a JSON object or
// array comes back as it is; empty when neither.
[[nodiscard]] std::string_view UnwrapJsonp(std::string_view body);

// A term with every "%XX" turned into its byte, when every "%" starts such an
// escape and the result is well-formed UTF-8 without NUL; otherwise the term
// as it is.
[[nodiscard]] std::string DecodeTermEscapes(std::string_view term);

// `term` without the spaces (0x20 and the full-width U+3000) at either end.
[[nodiscard]] std::string TrimTermSpaces(std::string term);

// True when `number` reads as a JSON number ("12", "-3.5e2"), so that it can
// be written as one.
[[nodiscard]] bool IsJsonNumber(std::string_view number);
