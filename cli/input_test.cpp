/*
 * Table-driven tests of ReadKeywords. One table holds inputs that must read without error into the
 * listed UTF-8 keywords; the other holds inputs that must fail with the exact message and no
 * keywords. SCOPED_TRACE shows the input of a failing row.
 */
#include "cli/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Keywords = std::vector<std::string>;

TEST(ReadKeywords, LinesThatRead) {
  const struct {
    std::string input;
    InputEncoding encoding;
    Keywords want;
  } cases[] = {
      {"a\nb c\n", InputEncoding::kUtf8, {"a", "b c"}},
      {"\xEF\xBB\xBF"
       "a\r\n\r\n  \t \nb",
       InputEncoding::kUtf8,
       {"a", "b"}},
      {"  \xE4\xB8\xAD  \n", InputEncoding::kUtf8, {"\xE4\xB8\xAD"}},  // 中
      {"\xD6\xD0\xCE\xC4\r\nx",
       InputEncoding::kGbk,
       {"\xE4\xB8\xAD\xE6\x96\x87", "x"}},              // 中文 in GBK
      {"\x80", InputEncoding::kGbk, {"\xE2\x82\xAC"}},  // the euro sign
      {"", InputEncoding::kUtf8, {}},
      {std::string(256, 'k'), InputEncoding::kUtf8, {std::string(256, 'k')}},
  };
  // The rows cover a byte-order mark with CR LF and a blank-only line, GBK converted to UTF-8,
  // empty input giving no keywords, and 256 bytes as the longest accepted keyword.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    const KeywordReading reading = ReadKeywords(c.input, c.encoding);
    EXPECT_EQ(reading.error, "");
    EXPECT_EQ(reading.keywords, c.want);
  }
}

TEST(ReadKeywords, BadInputNamesItsLine) {
  const struct {
    std::string input;
    InputEncoding encoding;
    std::string error;
  } cases[] = {
      {"ok\n\nbad \xD6\xD0\n", InputEncoding::kUtf8,
       "line 3: the keyword is not valid UTF-8"},
      {"a\n" + std::string(257, 'k'), InputEncoding::kUtf8,
       "line 2: the keyword is longer than 256 bytes"},
      {std::string("a\0b", 3), InputEncoding::kUtf8,
       "line 1: the keyword holds a NUL byte"},
      {"\xD6", InputEncoding::kGbk, "line 1: the keyword is not valid GBK"},
      {"x\n\xD6\x7F", InputEncoding::kGbk,
       "line 2: the keyword is not valid GBK"},
      // 128 characters of three UTF-8 bytes: short in GBK, too long to send.
      {[] {
         std::string s;
         // 128 two-byte GBK pairs make 256 input bytes but 384 UTF-8 bytes, so the length check
         // fails only after conversion.
         for (int i = 0; i < 128; ++i) s += "\xD6\xD0";
         return s;
       }(),
       InputEncoding::kGbk, "line 1: the keyword is longer than 256 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    const KeywordReading reading = ReadKeywords(c.input, c.encoding);
    EXPECT_EQ(reading.error, c.error);
    // A refusal also drops the keywords read from earlier lines.
    EXPECT_TRUE(reading.keywords.empty());
  }
}

}  // namespace
