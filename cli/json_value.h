// How finder-cli writes the service's numbers and absent texts in JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "suggest/reply.h"

using Json = nlohmann::ordered_json;  // keys in the order written

// The service's number as a JSON number when it reads as one, as text
// otherwise, null when absent.
inline Json NumberValue(const std::string& number) {
  if (number.empty()) return nullptr;
  if (IsJsonNumber(number)) return Json::parse(number);
  return number;
}

inline Json NullWhenEmpty(const std::string& text) {
  return text.empty() ? Json(nullptr) : Json(text);
}
