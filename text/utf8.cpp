#include "text/utf8.h"

namespace {

// What a lead byte promises: the length of its sequence (0 for a byte that
// cannot start one) and the range of the second byte, which rules out
// overlong forms, surrogates and values above U+10FFFF.
struct Lead {
  std::size_t length;
  unsigned char low, high;
};

Lead ReadLead(unsigned char lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// How many bytes from `i` on follow the rules of the sequence that starts
// there: its whole length when it is well-formed.
std::size_t MatchingLength(std::string_view bytes, std::size_t i) {
  const auto byte = [&](std::size_t k) {
    return static_cast<unsigned char>(bytes[k]);
  };
  const Lead lead = ReadLead(byte(i));
  if (lead.length <= 1) return lead.length;
  std::size_t k = 1;
  if (i + k < bytes.size() && byte(i + k) >= lead.low &&
      byte(i + k) <= lead.high) {
    for (++k; k < lead.length && i + k < bytes.size(); ++k) {
      if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) break;
    }
  }
  return k;
}

// The length of the well-formed sequence that starts at `i`, or 0.
std::size_t SequenceLength(std::string_view bytes, std::size_t i) {
  const std::size_t length =
      ReadLead(static_cast<unsigned char>(bytes[i])).length;
  return MatchingLength(bytes, i) == length ? length : 0;
}

}  // namespace

std::size_t ValidUtf8Prefix(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t length = SequenceLength(bytes, i);
    if (length == 0) return i;
    i += length;
  }
  return i;
}

bool IsValidUtf8(std::string_view bytes) {
  return ValidUtf8Prefix(bytes) == bytes.size();
}

std::size_t IllFormedUtf8Length(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const std::size_t matching = MatchingLength(bytes, 0);
  return matching == 0 ? 1 : matching;
}
