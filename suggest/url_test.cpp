/*
 * Pins the request URL byte for byte, and the shape of the search header block, so that any change
 * to service.h shows up here.
 */
#include "suggest/url.h"

#include <gtest/gtest.h>

#include "suggest/service.h"
#include "text/find.h"

namespace {

// Written out again rather than taken from service.h, so that an edit to the tail there makes
// these tests fail.
const Text kQueryTail =
    "&_ksTS=1545615822749_1198&callback=jsonp1199&k=1&area=c2c&bucketid=11";

// Letters and digits are escaped too: "ab" becomes "%61%62", so "&" and "=" in a keyword cannot
// split the query.
TEST(SuggestionUrl, EveryByteOfTheUtf8KeywordIsEscaped) {
  const struct {
    Text keyword, query;
  } cases[] = {
      {"ab", "%61%62"},
      {" ", "%20"},
      {"\xD6\xD0", "%E4%B8%AD"},  // 中
      {"a&b=c", "%61%26%62%3D%63"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    EXPECT_EQ(
        SuggestionUrl(c.keyword),
        "https://suggest.taobao.com/sug?code=utf-8&q=" + c.query + kQueryTail);
  }
}

TEST(SearchHeaderBlock, SixLinesEndingInALoneCr) {
  // Counting their line ends, the six lines measure 49, 24, 12, 44, 23 and 21 bytes, which is 173
  // in all.
  EXPECT_EQ(SearchHeaderBlock.size(), 173u);
  EXPECT_EQ(SearchHeaderBlock.back(), '\r');
  // Splitting on CRLF gives six pieces because the last line has no LF, so that line keeps its CR.
  const TextList lines = SplitText(SearchHeaderBlock, "\r\n");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[5], "vary:Accept-Encoding\r");
  // None of the defaults' markers: the request routine adds all five.
  for (const char* marker : {"Accept:", "Referer:", "Accept-Language:",
                             "User-Agent:", "Content-Type:"}) {
    EXPECT_EQ(FindText(SearchHeaderBlock, marker), -1) << marker;
  }
}

TEST(SuggestionUrlUtf8, EscapesTheUtf8BytesAtAnyOrigin) {
  EXPECT_EQ(
      SuggestionUrlUtf8("https://localhost:8443", "\xE4\xB8\xAD a"),
      "https://localhost:8443/sug?code=utf-8&q=%E4%B8%AD%20%61" + kQueryTail);
}

}  // namespace
