#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(Utf8, WellFormedAndMalformedSequences) {
  const struct {
    std::string bytes;
    std::size_t validPrefix, illFormed;
  } cases[] = {
      // bytes, well-formed prefix, ill-formed part that follows it
      {"", 0, 0},
      {"abc", 3, 0},
      {"\xE4\xB8\xAD\xE6\x96\x87", 6, 0},  // 中文
      {"\xF0\x9F\x98\x80", 4, 0},          // an emoji, outside the BMP
      {"a\xD6\xD0", 1, 1},                 // GBK 中 is not UTF-8
      {"\xC0\xAF", 0, 1},                  // overlong "/": C0 never leads
      {"\xE0\x80\xAF", 0, 1},              // overlong, three bytes
      {"\xED\xA0\x80", 0, 1},              // a surrogate
      {"\xF4\x90\x80\x80", 0, 1},          // above U+10FFFF
      {"ab\xE4\xB8", 2, 2},                // cut short at the end
      {"\xF0\x9F\x98"
       "a",
       0, 3},                          // cut short by a letter
      {"\x80", 0, 1},                  // a lone continuation byte
      {"\xFF\x80", 0, 1},              // FF never leads
      {std::string("a\0b", 3), 3, 0},  // NUL is a character like any other
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(ValidUtf8Prefix(c.bytes), c.validPrefix);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.validPrefix == c.bytes.size());
    EXPECT_EQ(
        IllFormedUtf8Length(std::string_view(c.bytes).substr(c.validPrefix)),
        c.illFormed);
  }
}

}  // namespace
