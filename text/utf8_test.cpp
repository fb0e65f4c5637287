#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, WellFormedAndMalformedSequences) {
  const struct {
    std::string bytes;
    std::size_t validPrefix;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xE4\xB8\xAD\xE6\x96\x87", 6},  // 中文
      {"\xF0\x9F\x98\x80", 4},          // an emoji, outside the BMP
      {"a\xD6\xD0", 1},                 // GBK 中 is not UTF-8
      {"\xC0\xAF", 0},                  // overlong "/"
      {"\xE0\x80\xAF", 0},              // overlong, three bytes
      {"\xED\xA0\x80", 0},              // a surrogate
      {"\xF4\x90\x80\x80", 0},          // above U+10FFFF
      {"ab\xE4\xB8", 2},                // cut short at the end
      {"\x80", 0},                      // a lone continuation byte
      {std::string("a\0b", 3), 3},      // NUL is a character like any other
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(ValidUtf8Prefix(c.bytes), c.validPrefix);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.validPrefix == c.bytes.size());
  }
}

}  // namespace
