#include "cli/input.h"

#include "text/codepage.h"
#include "text/utf8.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A stray CR (a line end of another system, pasted text) counts as a space.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// GBK as code page 936 has it: one byte up to 0x80 (0x80 is the euro sign),
// or a lead byte 0x81-0xFE and a trail byte 0x40-0xFE other than 0x7F.
bool IsWellFormedGbk(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead <= 0x80) continue;
    if (lead == 0xFF || i + 1 == bytes.size()) return false;
    const auto trail = static_cast<unsigned char>(bytes[++i]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
  }
  return true;
}

// The UTF-8 form of a GBK line, or empty when a pair has no character: the
// conversion would put a substitute there, so it must survive the way back.
std::string GbkToUtf8(std::string_view line) {
  if (!IsWellFormedGbk(line)) return {};
  const Text utf8 = AnsiToUtf8(Text(line));
  return Utf8ToAnsi(utf8) == line ? utf8 : std::string();
}

}  // namespace

std::string KeywordProblem(std::string_view keyword) {
  if (keyword.find('\0') != std::string_view::npos) return "holds a NUL byte";
  if (!IsValidUtf8(keyword)) return "is not valid UTF-8";
  if (keyword.size() > kMaxKeywordBytes) {
    return "is longer than " + std::to_string(kMaxKeywordBytes) + " bytes";
  }
  return {};
}

KeywordReading ReadKeywords(std::string_view input, InputEncoding encoding) {
  KeywordReading reading;
  if (encoding == InputEncoding::kUtf8 && input.starts_with(kByteOrderMark)) {
    input.remove_prefix(kByteOrderMark.size());
  }
  std::size_t lineNumber = 0;
  while (!input.empty()) {
    ++lineNumber;
    const std::size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    line = TrimBlanks(line);
    if (line.empty()) continue;

    std::string keyword(line);
    std::string problem;
    if (keyword.find('\0') != std::string::npos) {
      problem = "holds a NUL byte";
    } else if (encoding == InputEncoding::kGbk) {
      keyword = GbkToUtf8(line);
      if (keyword.empty()) problem = "is not valid GBK";
    }
    if (problem.empty()) problem = KeywordProblem(keyword);
    if (!problem.empty()) {
      reading.keywords.clear();
      reading.error =
          "line " + std::to_string(lineNumber) + ": the keyword " + problem;
      return reading;
    }
    reading.keywords.push_back(std::move(keyword));
  }
  return reading;
}
