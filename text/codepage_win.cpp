// Code page conversion over the Windows API (MultiByteToWideChar and
// WideCharToMultiByte). The API is given only well-formed runs: how it treats
// malformed bytes, unpaired surrogates and characters that GBK lacks differs
// between Windows versions (and Wine), so those are found and replaced here,
// by the same rules as on the other platforms.
#include "text/codepage.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace {

// The code page that a request names, or 0 for one that this system does not
// convert (a conversion in it then writes nothing). The ANSI code page is
// always GBK: every Text is GBK, whatever the machine's own setting.
UINT PageFor(int codePage) {
  switch (codePage) {
    case kCodePageAnsi:
    case kCodePageGbk:
      return kCodePageGbk;
    case kCodePageUtf8:
      return CP_UTF8;
    default:
      return 0;
  }
}

// The API counts in int: longer runs are cut, at a character start.
constexpr std::size_t kMaxRun = INT_MAX / 4;

constexpr wchar_t kReplacement = 0xFFFD;

// A Text stands for a NUL-terminated string: it ends at its first zero byte.
std::string_view Terminated(const Text& text) {
  return std::string_view(text.c_str());
}

// --- Bytes to UTF-16 ---------------------------------------------------------

// Appends a run of well-formed bytes (whole characters, at most kMaxRun).
void AppendUnits(std::wstring& units, UINT page, std::string_view run) {
  if (run.empty()) return;
  const int size = static_cast<int>(run.size());
  const int count = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, run.data(),
                                        size, nullptr, 0);
  if (count <= 0) {
    // Not expected for well-formed input; one replacement a byte keeps the
    // text's length in view rather than losing it.
    units.append(run.size(), kReplacement);
    return;
  }
  const std::size_t old = units.size();
  units.resize(old + static_cast<std::size_t>(count));
  MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, run.data(), size,
                      units.data() + old, count);
}

// A GBK character is one byte below 0x81 or equal to 0xFF (0x80 is the euro
// sign, 0xFF is U+F8F5), or a lead byte 81-FE with a trail byte 40-7E or
// 80-FE. A lead byte without a trail reads as U+FFFD on its own, and the byte
// after it is read afresh.
// The API treats 0xFF as a best-fit byte (Wine refuses it as malformed), so
// 0xFF and U+F8F5 are converted here, both ways.
constexpr unsigned char kByteFF = 0xFF;
constexpr wchar_t kUnitF8F5 = 0xF8F5;
bool IsLead(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
bool IsTrail(unsigned char byte) {
  return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

std::wstring ReadGbk(std::string_view bytes) {
  std::wstring units;
  std::size_t runStart = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (i - runStart >= kMaxRun) {
      AppendUnits(units, kCodePageGbk, bytes.substr(runStart, i - runStart));
      runStart = i;
    }
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == kByteFF) {
      AppendUnits(units, kCodePageGbk, bytes.substr(runStart, i - runStart));
      units += kUnitF8F5;
      runStart = ++i;
    } else if (!IsLead(byte)) {
      ++i;
    } else if (i + 1 < bytes.size() &&
               IsTrail(static_cast<unsigned char>(bytes[i + 1]))) {
      i += 2;
    } else {
      AppendUnits(units, kCodePageGbk, bytes.substr(runStart, i - runStart));
      units += kReplacement;
      runStart = ++i;
    }
  }
  AppendUnits(units, kCodePageGbk, bytes.substr(runStart));
  return units;
}

// Malformed UTF-8 reads as U+FFFD, one for each maximal ill-formed part (an
// overlong form or an encoded surrogate gives one per byte).
std::wstring ReadUtf8(std::string_view bytes) {
  std::wstring units;
  while (!bytes.empty()) {
    std::size_t good = ValidUtf8Prefix(bytes);
    while (good > kMaxRun) {
      // Back to the start of a character: continuation bytes are 80-BF.
      std::size_t cut = kMaxRun;
      while ((static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
      AppendUnits(units, CP_UTF8, bytes.substr(0, cut));
      bytes.remove_prefix(cut);
      good -= cut;
    }
    AppendUnits(units, CP_UTF8, bytes.substr(0, good));
    bytes.remove_prefix(good);
    if (bytes.empty()) break;
    units += kReplacement;
    bytes.remove_prefix(IllFormedUtf8Length(bytes));
  }
  return units;
}

std::wstring ToUnits(UINT page, std::string_view bytes) {
  switch (page) {
    case kCodePageGbk:
      return ReadGbk(bytes);
    case CP_UTF8:
      return ReadUtf8(bytes);
    default:
      return {};
  }
}

// --- UTF-16 to bytes ---------------------------------------------------------

// Appends a run with no unpaired surrogate (in GBK, BMP characters only), at
// most kMaxRun units long. In GBK, a character it lacks becomes "?", never a
// look-alike: WC_NO_BEST_FIT_CHARS keeps the API from writing "A" for "À".
void AppendBytes(Text& bytes, UINT page, std::wstring_view run) {
  if (run.empty()) return;
  const bool gbk = page == kCodePageGbk;
  const DWORD flags = gbk ? WC_NO_BEST_FIT_CHARS : 0;
  const char* const defaultChar = gbk ? "?" : nullptr;
  const int size = static_cast<int>(run.size());
  const int count = WideCharToMultiByte(page, flags, run.data(), size, nullptr,
                                        0, defaultChar, nullptr);
  if (count <= 0) {
    bytes.append(run.size(), '?');
    return;
  }
  const std::size_t old = bytes.size();
  bytes.resize(old + static_cast<std::size_t>(count));
  WideCharToMultiByte(page, flags, run.data(), size, bytes.data() + old, count,
                      defaultChar, nullptr);
}

// One character of a UTF-16 value: a code point, or an unpaired surrogate.
struct Character {
  char32_t code;
  std::size_t units;  // 1 or 2
  bool unpaired;
};

Character CharacterAt(std::wstring_view units, std::size_t i) {
  const char32_t unit = units[i];
  const bool high = unit >= 0xD800 && unit <= 0xDBFF;
  const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
  if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
      units[i + 1] <= 0xDFFF) {
    const char32_t next = units[i + 1];
    return {0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), 2, false};
  }
  return {unit, 1, high || low};
}

// Characters that are invisible unless supported (soft hyphen, zero-width
// joiner, direction marks, variation selectors, the byte order mark, tags):
// GBK lacks them all, and ICU's converters, which the other platforms use,
// drop them rather than write "?". So do we.
bool IsDefaultIgnorable(char32_t c) {
  return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F ||
         c == 0x1160 || (c >= 0x17B4 && c <= 0x17B5) ||
         (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
         c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF ||
         c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) ||
         (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
         (c >= 0xE0000 && c <= 0xE0FFF);
}

// The bytes that this layer writes for `c` itself, or nothing when the API
// converts it. An unpaired surrogate becomes "?" in GBK and EF BF BD (U+FFFD)
// in UTF-8; GBK lacks every character outside the BMP and writes one "?" for
// it, not one a unit.
std::optional<std::string_view> WrittenHere(UINT page, const Character& c) {
  if (c.unpaired) return page == CP_UTF8 ? "\xEF\xBF\xBD" : "?";
  if (page == CP_UTF8) return std::nullopt;
  if (IsDefaultIgnorable(c.code)) return "";
  if (c.code > 0xFFFF) return "?";
  if (c.code == kUnitF8F5) return "\xFF";
  return std::nullopt;
}

Text FromUnits(UINT page, std::wstring_view units) {
  if (page == 0) return {};
  Text bytes;
  std::size_t runStart = 0;
  std::size_t i = 0;
  while (i < units.size()) {
    if (i - runStart >= kMaxRun) {
      AppendBytes(bytes, page, units.substr(runStart, i - runStart));
      runStart = i;
    }
    const Character c = CharacterAt(units, i);
    if (const auto own = WrittenHere(page, c)) {
      AppendBytes(bytes, page, units.substr(runStart, i - runStart));
      bytes += *own;
      runStart = i + c.units;
    }
    i += c.units;
  }
  AppendBytes(bytes, page, units.substr(runStart));
  return bytes;
}

}  // namespace

Text AnsiToUtf8(const Text& text) {
  return FromUnits(CP_UTF8, ReadGbk(Terminated(text)));
}

Text Utf8ToAnsi(const Text& text) {
  return FromUnits(kCodePageGbk, ReadUtf8(Terminated(text)));
}

// The value is measured as the text read in the ANSI code page (GBK), and its
// length is 2 x that count, terminator included, whatever code page is then
// read; when the code page read needs more units than that, the value is
// sized for the units actually read, still followed by one zero unit.
Bytes TextToUtf16(const Text& text, std::optional<int> codePage) {
  const std::string_view bytes = Terminated(text);
  const std::size_t measured = ReadGbk(bytes).size() + 1;
  const std::wstring units =
      ToUnits(PageFor(codePage.value_or(kCodePageUtf8)), bytes);
  Bytes result(2 * std::max(measured, units.size() + 1), 0);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto unit = static_cast<std::uint16_t>(units[i]);
    result[2 * i] = static_cast<std::uint8_t>(unit & 0xFFu);
    result[2 * i + 1] = static_cast<std::uint8_t>(unit >> 8);
  }
  return result;
}

// Reads the units up to the first zero unit or the end of the value, and an
// odd last byte not at all.
Text Utf16ToText(const Bytes& utf16, std::optional<int> codePage) {
  std::wstring units;
  units.reserve(utf16.size() / 2);
  for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
    const auto unit = static_cast<wchar_t>(utf16[i] | (utf16[i + 1] << 8));
    if (unit == L'\0') break;
    units.push_back(unit);
  }
  return FromUnits(PageFor(codePage.value_or(kCodePageAnsi)), units);
}
