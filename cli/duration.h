// Ages given on the command line: "90s", "30m", "12h", "7d".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Seconds, or nothing for text of another shape (a number alone included).
[[nodiscard]] std::optional<std::int64_t> ParseDuration(std::string_view text);
