/*
 * Reads the suggestion service's reply. UnwrapJsonp removes a JSONP wrapper, nlohmann::json parses
 * the rest without throwing, and each "result" element becomes a Suggestion whose term goes
 * through DecodeTermEscapes and then TrimTermSpaces. Tags from "magic" are attached by 1-based
 * position before empty terms are dropped, so positions count every element of "result". One
 * malformed "result" element makes the whole reply unreadable, while malformed "magic" entries are
 * skipped one by one.
 */
#include "suggest/reply.h"

#include <nlohmann/json.hpp>

#include "text/utf8.h"

namespace {

// The four characters JSON allows between tokens.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimJsonSpace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Letters, digits, '_', '$' and '.', so names such as "a.b_1" pass.
bool IsCallbackChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '.';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A string element, or the text of a number element, as the reply gives it.
bool ElementText(const nlohmann::json& element, std::string& out) {
  if (element.is_string()) {
    out = element.get<std::string>();
    return true;
  }
  if (element.is_number()) {
    out = element.dump();
    return true;
  }
  return false;
}

// "magic": [{"index": "2", "data": [[{"title": "t", "type": "hot"}, ...],
// ...]}, ...]: the groups of tags of the term at 1-based position "index" of
// "result". Whatever does not have that shape is passed over.
void AttachTags(const nlohmann::json& magic, std::vector<Suggestion>& all) {
  if (!magic.is_array()) return;
  for (const nlohmann::json& entry : magic) {
    if (!entry.is_object() || !entry.contains("index") ||
        !entry.contains("data") || !entry["data"].is_array()) {
      continue;
    }
    const nlohmann::json& index = entry["index"];
    // Either a string of one to six digits or an unsigned JSON number is accepted. The six-digit
    // limit keeps stoul far from overflow, and "03" reads as 3, while negative or fractional
    // indexes are skipped.
    std::size_t position = 0;
    if (index.is_string()) {
      const std::string text = index.get<std::string>();
      if (text.empty() || text.size() > 6 ||
          text.find_first_not_of("0123456789") != std::string::npos) {
        continue;
      }
      position = std::stoul(text);
    } else if (index.is_number_unsigned()) {
      position = index.get<std::size_t>();
    } else {
      continue;
    }
    if (position < 1 || position > all.size()) continue;
    std::vector<Tag>& tags = all[position - 1].tags;
    // Only array lists take a group number, so groups stay numbered 1, 2, … even when a non-array
    // item sits among them.
    int group = 0;
    for (const nlohmann::json& list : entry["data"]) {
      if (!list.is_array()) continue;
      ++group;
      for (const nlohmann::json& tag : list) {
        if (!tag.is_object() || !tag.contains("title") ||
            !tag["title"].is_string()) {
          continue;
        }
        const std::string title = tag["title"].get<std::string>();
        if (title.empty()) continue;
        // A tag is hot only when "type" is exactly the string "hot".
        const bool hot = tag.contains("type") && tag["type"] == "hot";
        tags.push_back({.title = title, .hot = hot, .group = group});
      }
    }
  }
}

}  // namespace

std::string_view UnwrapJsonp(std::string_view body) {
  std::string_view text = TrimJsonSpace(body);
  if (text.starts_with("/**/")) text = TrimJsonSpace(text.substr(4));
  if (!text.empty() && (text.front() == '{' || text.front() == '[')) {
    return text;
  }
  std::size_t i = 0;
  while (i < text.size() && IsCallbackChar(text[i])) ++i;
  // A body that starts with neither a name nor an object or array is not JSONP.
  if (i == 0) return {};
  std::string_view rest = TrimJsonSpace(text.substr(i));
  if (rest.empty() || rest.front() != '(') return {};
  while (!rest.empty() && (IsSpace(rest.back()) || rest.back() == ';')) {
    rest.remove_suffix(1);
  }
  // Once trailing spaces and semicolons are gone, the text must end in ')' matching the '(' found
  // above.
  if (rest.size() < 2 || rest.back() != ')') return {};
  return rest.substr(1, rest.size() - 2);
}

std::string DecodeTermEscapes(std::string_view term) {
  // Without a '%' there is nothing to decode.
  if (term.find('%') == std::string_view::npos) return std::string(term);
  std::string decoded;
  decoded.reserve(term.size());
  for (std::size_t i = 0; i < term.size(); ++i) {
    if (term[i] != '%') {
      decoded += term[i];
      continue;
    }
    // Two characters must follow the '%'; a short escape such as "%4" at the end, a non-hex digit
    // or "%00" makes the whole term come back undecoded.
    const int high = i + 2 < term.size() ? HexValue(term[i + 1]) : -1;
    const int low = i + 2 < term.size() ? HexValue(term[i + 2]) : -1;
    if (high < 0 || low < 0 || (high == 0 && low == 0)) {
      return std::string(term);
    }
    // For example, "%41b" gives "Ab".
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // When the decoded bytes are not valid UTF-8, the original term is kept.
  return IsValidUtf8(decoded) ? decoded : std::string(term);
}

// The window trims the same spaces from the terms it lists.
std::string TrimTermSpaces(std::string term) {
  constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";
  std::string_view view = term;
  // Passes repeat until one trims nothing, so mixed runs of both kinds of space go from either
  // end.
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (const std::string_view space :
         {std::string_view(" "), kFullWidthSpace}) {
      if (view.starts_with(space)) {
        view.remove_prefix(space.size());
        trimmed = true;
      }
      if (view.ends_with(space)) {
        view.remove_suffix(space.size());
        trimmed = true;
      }
    }
  }
  return std::string(view);
}

bool IsJsonNumber(std::string_view number) {
  // The parser would skip spaces around the number; the text must be one.
  if (number.empty() || IsSpace(number.front()) || IsSpace(number.back())) {
    return false;
  }
  // Parsing without exceptions turns text such as "1e" or "12x" into a discarded value, giving
  // false.
  const nlohmann::json parsed = nlohmann::json::parse(number, nullptr, false);
  return !parsed.is_discarded() && parsed.is_number();
}

ReplyReading ReadSuggestionReply(std::string_view body) {
  ReplyReading reading;
  const std::string_view json = UnwrapJsonp(body);
  if (json.empty()) {
    reading.problem = "not JSON or JSONP";
    return reading;
  }
  // With exceptions off, malformed JSON comes back as a discarded value instead of throwing.
  const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
  if (parsed.is_discarded()) {
    reading.problem = "JSON that does not parse";
    return reading;
  }
  if (!parsed.is_object() || !parsed.contains("result") ||
      !parsed["result"].is_array()) {
    reading.problem = "no \"result\" list";
    return reading;
  }
  std::vector<Suggestion> all;  // every element, for the tags' positions
  for (const nlohmann::json& element : parsed["result"]) {
    Suggestion suggestion;
    if (!element.is_array() || element.empty() || !element[0].is_string()) {
      reading.suggestions.clear();
      reading.problem = "a \"result\" element that is not [term, number]";
      return reading;
    }
    suggestion.term =
        TrimTermSpaces(DecodeTermEscapes(element[0].get<std::string>()));
    // The number is optional, and elements past the second are ignored.
    if (element.size() > 1 && !ElementText(element[1], suggestion.number)) {
      reading.suggestions.clear();
      reading.problem = "a \"result\" element whose number is not a string";
      return reading;
    }
    all.push_back(std::move(suggestion));
  }
  // Tags go onto `all`, which still holds the empty terms, so "index" counts positions in the
  // reply's "result" as given.
  if (parsed.contains("magic")) AttachTags(parsed["magic"], all);
  for (Suggestion& suggestion : all) {
    // A term that is empty, or spaces alone, suggests nothing.
    if (!suggestion.term.empty()) {
      reading.suggestions.push_back(std::move(suggestion));
    }
  }
  reading.reads = true;
  return reading;
}
