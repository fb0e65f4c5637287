/*
 * Checks ReadSuggestionReply, which turns a reply body into a ReplyReading with a reads flag, a
 * problem text and suggestions of term, number and tags, and checks IsJsonNumber alongside it. The
 * table of accepted bodies is compared only by term and number, through TermsAndNumbers, and
 * separate tests look at the tags. A reply that reads keeps the order of its result list and drops
 * empty terms. It treats a malformed "magic" list as absent. Any other body fails with no
 * suggestions and a non-empty problem.
 */
#include "suggest/reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Flattens the suggestions to (term, number) pairs in their order, so that one EXPECT_EQ compares
// them while the tags are ignored.
Pairs TermsAndNumbers(const ReplyReading& reading) {
  Pairs out;
  for (const Suggestion& s : reading.suggestions)
    out.emplace_back(s.term, s.number);
  return out;
}

// The wrapper may be a callback name with spaces, a leading comment and a semicolon, or it may be
// absent. A number may be a JSON string, a JSON number (7 reads as "7") or missing (read as "").
TEST(ReadSuggestionReply, RepliesThatRead) {
  const struct {
    std::string body;
    Pairs want;
  } cases[] = {
      {R"(jsonp1199({"result":[["a b","12"],["c","x"]]}))",
       {{"a b", "12"}, {"c", "x"}}},
      {"  cb ( {\"result\":[]} ) ;\r\n", {}},
      {R"(/**/cb({"result":[["t"]]}))", {{"t", ""}}},  // no number
      {R"({"result":[["t",7]]})", {{"t", "7"}}},       // bare JSON
      // Characters that GBK lacks stay as they are.
      {"cb({\"result\":[[\"\xF0\x9F\x98\x80 \xE2\x82\xAC\",\"1\"]]})",
       {{"\xF0\x9F\x98\x80 \xE2\x82\xAC", "1"}}},
      // Valid escapes are decoded, as the window shows them; others stay.
      {R"(cb({"result":[["%E4%B8%AD","1"],["100%","2"],["%C0%AF","3"]]}))",
       {{"\xE4\xB8\xAD", "1"}, {"100%", "2"}, {"%C0%AF", "3"}}},
      {R"(cb({"result":[["","1"],["b","2"]],"magic":[{"index":"1"}]}))",
       {{"b", "2"}}},
      {R"(cb({"result":[["\u4e2d\"q","1"]]}))", {{"\xE4\xB8\xAD\"q", "1"}}},
      // Spaces around a term go, as in the window; spaces alone are no term.
      {"cb({\"result\":[[\"\xE3\x80\x80 a b \xE3\x80\x80\",\"1\"],[\"  "
       "\",\"2\"],"
       "[\"%20c\",\"3\"]]})",
       {{"a b", "1"}, {"c", "3"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const ReplyReading reading = ReadSuggestionReply(c.body);
    EXPECT_TRUE(reading.reads) << reading.problem;
    EXPECT_EQ(TermsAndNumbers(reading), c.want);
  }
}

// Each body fails a different way: it is not JSON, it is cut short, the wrapper is unclosed, the
// result list is missing or has the wrong shape, a term or number has the wrong type, or the bytes
// are not UTF-8.
TEST(ReadSuggestionReply, OtherShapesDoNotRead) {
  for (const std::string body : {
           "", "<!DOCTYPE html><html><body>login</body></html>",
           R"(jsonp1199({"result":[["a","1"],["b")",  // truncated
           R"(jsonp1199({"result":[["a","1"]]})",     // no closing ")"
           R"(cb({"res":[]}))", R"(cb({"result":"none"}))",
           R"(cb({"result":[["a","1"],"b"]}))", R"(cb({"result":[[1,"1"]]}))",
           R"(cb({"result":[["a",{"n":1}]]}))", R"(cb([["a","1"]]))",
           "cb({\"result\":[[\"\xD6\xD0\",\"1\"]]})",  // GBK, not UTF-8
       }) {
    SCOPED_TRACE(body);
    const ReplyReading reading = ReadSuggestionReply(body);
    EXPECT_FALSE(reading.reads);
    EXPECT_TRUE(reading.suggestions.empty());
    EXPECT_FALSE(reading.problem.empty());
  }
}

// Indexes count from 1 over the result list as sent, with empty terms included. So "3" lands on
// "c", which becomes the second suggestion once the empty term is dropped, and "2" is lost with
// that empty term. Groups count only the lists inside data, so "junk" takes no number and "y" is
// in group 2; the type "hot" sets the flag.
TEST(ReadSuggestionReply, TagGroupsGoToTheTermAtTheirIndex) {
  const std::string body = R"(cb({"result":[["a","1"],["","2"],["c","3"]],
      "magic":[
        {"index":"3","data":[[{"title":"red"},{"title":"big","type":"hot"}],
                             [{"title":"2024"}]]},
        {"index":"1","data":[[{"title":"x","type":"cold"}],"junk",
                             [{"name":"no title"},{"title":"y"}]]},
        {"data":[[{"title":"no index"}]]},
        {"index":"9","data":[[{"title":"past the end"}]]},
        {"index":"2","data":[[{"title":"on an empty term"}]]}
      ]}))";
  const ReplyReading reading = ReadSuggestionReply(body);
  ASSERT_TRUE(reading.reads) << reading.problem;
  ASSERT_EQ(reading.suggestions.size(), 2u);
  EXPECT_EQ(reading.suggestions[0].tags,
            (std::vector<Tag>{{"x", false, 1}, {"y", false, 2}}));
  EXPECT_EQ(reading.suggestions[1].term, "c");
  EXPECT_EQ(reading.suggestions[1].tags,
            (std::vector<Tag>{
                {"red", false, 1}, {"big", true, 1}, {"2024", false, 2}}));
}

// Each value is out of shape at some level of "magic", from its top down to a title, or has an
// index below 1 or far too large. Either way the reply still reads, with both terms untagged.
TEST(ReadSuggestionReply, MalformedMagicLeavesTheTermsAsTheyAre) {
  for (const std::string magic :
       {"null", "\"x\"", "{}", "[1,2]", "[{\"index\":\"1\",\"data\":7}]",
        "[{\"index\":\"-1\",\"data\":[]}]",
        "[{\"index\":\"1\",\"data\":[[{\"title\":5}]]}]",
        "[{\"index\":\"99999999999\",\"data\":[]}]"}) {
    SCOPED_TRACE(magic);
    const ReplyReading reading = ReadSuggestionReply(
        R"(cb({"result":[["a","1"],["b","2"]],"magic":)" + magic + "})");
    ASSERT_TRUE(reading.reads) << reading.problem;
    ASSERT_EQ(reading.suggestions.size(), 2u);
    EXPECT_EQ(reading.suggestions[0].term, "a");
    EXPECT_TRUE(reading.suggestions[0].tags.empty());
    EXPECT_TRUE(reading.suggestions[1].tags.empty());
  }
}

// Only the plain JSON number grammar passes: no hex, no NaN, no quotes and no spaces around the
// number.
TEST(IsJsonNumber, NumbersAndText) {
  for (const char* yes : {"0", "12", "-3.5e2"})
    EXPECT_TRUE(IsJsonNumber(yes)) << yes;
  for (const char* no : {"", "12a", "0x10", " 1", "1 ", "NaN", "\"1\""})
    EXPECT_FALSE(IsJsonNumber(no)) << no;
}

}  // namespace
