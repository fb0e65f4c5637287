/*
 * Parses a count followed by one unit letter (s, m, h or d) into seconds. Text without a unit,
 * negative counts, trailing characters and ages above ten years are refused.
 */
#include "cli/duration.h"

#include <charconv>

std::optional<std::int64_t> ParseDuration(std::string_view text) {
  if (text.size() < 2) return std::nullopt;
  std::int64_t unit = 0;
  switch (text.back()) {
    case 's':
      unit = 1;
      break;
    case 'm':
      unit = 60;
      break;
    case 'h':
      unit = 3600;
      break;
    case 'd':
      unit = 86400;
      break;
    default:
      return std::nullopt;
  }
  const std::string_view digits = text.substr(0, text.size() - 1);
  std::int64_t count = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), count);
  // Ten years is more than any history holds; larger would overflow.
  if (error != std::errc() || end != digits.data() + digits.size() ||
      count < 0 || count > 3650 * 86400 / unit) {
    return std::nullopt;
  }
  return count * unit;
}
