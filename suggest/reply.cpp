#include "suggest/reply.h"

#include <nlohmann/json.hpp>

#include "text/utf8.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimJsonSpace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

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

}  // namespace

std::string_view UnwrapJsonp(std::string_view body) {
  std::string_view text = TrimJsonSpace(body);
  if (text.starts_with("/**/")) text = TrimJsonSpace(text.substr(4));
  if (!text.empty() && (text.front() == '{' || text.front() == '[')) {
    return text;
  }
  std::size_t i = 0;
  while (i < text.size() && IsCallbackChar(text[i])) ++i;
  if (i == 0) return {};
  std::string_view rest = TrimJsonSpace(text.substr(i));
  if (rest.empty() || rest.front() != '(') return {};
  while (!rest.empty() && (IsSpace(rest.back()) || rest.back() == ';')) {
    rest.remove_suffix(1);
  }
  if (rest.size() < 2 || rest.back() != ')') return {};
  return rest.substr(1, rest.size() - 2);
}

std::string DecodeTermEscapes(std::string_view term) {
  if (term.find('%') == std::string_view::npos) return std::string(term);
  std::string decoded;
  decoded.reserve(term.size());
  for (std::size_t i = 0; i < term.size(); ++i) {
    if (term[i] != '%') {
      decoded += term[i];
      continue;
    }
    const int high = i + 2 < term.size() ? HexValue(term[i + 1]) : -1;
    const int low = i + 2 < term.size() ? HexValue(term[i + 2]) : -1;
    if (high < 0 || low < 0 || (high == 0 && low == 0)) {
      return std::string(term);
    }
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return IsValidUtf8(decoded) ? decoded : std::string(term);
}

bool IsJsonNumber(std::string_view number) {
  // The parser would skip spaces around the number; the text must be one.
  if (number.empty() || IsSpace(number.front()) || IsSpace(number.back())) {
    return false;
  }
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
  for (const nlohmann::json& element : parsed["result"]) {
    Suggestion suggestion;
    if (!element.is_array() || element.empty() || !element[0].is_string()) {
      reading.suggestions.clear();
      reading.problem = "a \"result\" element that is not [term, number]";
      return reading;
    }
    suggestion.term = DecodeTermEscapes(element[0].get<std::string>());
    if (element.size() > 1 && !ElementText(element[1], suggestion.number)) {
      reading.suggestions.clear();
      reading.problem = "a \"result\" element whose number is not a string";
      return reading;
    }
    // An empty term suggests nothing.
    if (!suggestion.term.empty()) {
      reading.suggestions.push_back(std::move(suggestion));
    }
  }
  reading.reads = true;
  return reading;
}
