/*
 * Checks each output format end to end, with the same call order as a run: one writer, Begin once,
 * then Lookup for each record. The shared records carry commas, quotes, CR LF and a term that two
 * lookups both return. The tests cover quoting, the repeats that lines drops, and JSON that parses
 * back with typed fields. The last test checks GBK encoding and its count of substituted
 * characters.
 */
#include "cli/output.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

// The outcome follows from the terms, as it does for a real reply: none when there are no terms,
// terms otherwise. The status is always 200, and text and keyword are both the query.
LookupRecord Found(std::string query, int depth,
                   std::vector<Suggestion> suggestions) {
  LookupRecord record;
  record.query = {.text = query, .keyword = query, .depth = depth};
  record.result.outcome =
      suggestions.empty() ? Outcome::kNone : Outcome::kTerms;
  record.result.status = 200;
  record.result.suggestions = std::move(suggestions);
  return record;
}

std::string WriteAll(OutputFormat format,
                     const std::vector<LookupRecord>& records) {
  // A single writer for all records, so LinesWriter's set of seen terms spans lookups.
  const std::unique_ptr<OutputWriter> writer = MakeWriter(format);
  std::string out = writer->Begin();
  for (const LookupRecord& r : records) out += writer->Lookup(r);
  return out;
}

// "a,b" is found by both lookups, to test that lines drops the repeat. The second lookup has depth
// 1 and tags, one of whose titles holds a comma.
const std::vector<LookupRecord> kRecords = {
    Found("k", 0, {{"a,b", "12"}, {"say \"hi\"", ""}, {"two\r\nlines", "x"}}),
    Found("k a", 1,
          {{"a,b", "3", {{"x,y", false, 1}, {"z", true, 2}}},
           {"\xE4\xB8\xAD", "7"}}),
};

TEST(Output, LinesAreUniqueTermsInTheOrderFirstSeen) {
  // "a,b" appears once, though both records return it.
  EXPECT_EQ(WriteAll(OutputFormat::kLines, kRecords),
            "a,b\nsay \"hi\"\ntwo\r\nlines\n\xE4\xB8\xAD\n");
}

TEST(Output, CsvQuotesCommasQuotesAndLineBreaks) {
  // The empty number gives an empty field. The tags column "x,y|z*" is quoted because of its
  // comma, and every line ends in CR LF.
  EXPECT_EQ(WriteAll(OutputFormat::kCsv, kRecords),
            "keyword,term,number,depth,rank,tags\r\n"
            "k,\"a,b\",12,0,1,\r\n"
            "k,\"say \"\"hi\"\"\",,0,2,\r\n"
            "k,\"two\r\nlines\",x,0,3,\r\n"
            "k a,\"a,b\",3,1,1,\"x,y|z*\"\r\n"
            "k a,\xE4\xB8\xAD,7,1,2,\r\n");
}

TEST(Output, TsvCannotQuoteSoTabsAndBreaksBecomeSpaces) {
  const std::vector<LookupRecord> records = {
      Found("k", 0, {{"a\tb", "1"}, {"c\nd", "2"}})};
  // Unlike CSV, the fields are never quoted, and each line ends in a bare LF.
  EXPECT_EQ(WriteAll(OutputFormat::kTsv, records),
            "keyword\tterm\tnumber\tdepth\trank\ttags\n"
            "k\ta b\t1\t0\t1\t\n"
            "k\tc d\t2\t0\t2\t\n");
}

TEST(Output, JsonLinesParseBackWithNumbersAsNumbers) {
  LookupRecord failed;
  failed.query = {.text = "q", .keyword = "k", .parent = "k", .depth = 1};
  failed.result.outcome = Outcome::kHttpError;
  failed.result.status = 503;
  failed.result.error = "HTTP 503";
  failed.attempts = 3;
  std::istringstream lines(
      WriteAll(OutputFormat::kJson, {kRecords[0], failed, kRecords[1]}));
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  const nlohmann::json first = nlohmann::json::parse(line);
  EXPECT_EQ(first["keyword"], "k");
  EXPECT_EQ(first["outcome"], "terms");
  EXPECT_EQ(first["status"], 200);
  EXPECT_TRUE(first["error"].is_null());
  EXPECT_TRUE(first["parent"].is_null());
  ASSERT_EQ(first["terms"].size(), 3u);
  EXPECT_EQ(first["terms"][0]["term"], "a,b");
  EXPECT_EQ(first["terms"][0]["number"], 12);  // a number, not "12"
  EXPECT_TRUE(first["terms"][1]["number"].is_null());
  EXPECT_EQ(first["terms"][2]["number"], "x");
  EXPECT_EQ(first["terms"][2]["term"], "two\r\nlines");
  ASSERT_TRUE(std::getline(lines, line));
  const nlohmann::json second = nlohmann::json::parse(line);
  EXPECT_EQ(second["outcome"], "http-error");
  EXPECT_EQ(second["status"], 503);
  EXPECT_EQ(second["error"], "HTTP 503");
  EXPECT_EQ(second["parent"], "k");
  EXPECT_EQ(second["depth"], 1);
  EXPECT_EQ(second["attempts"], 3);
  // cached is false because the test never sets it.
  EXPECT_EQ(second["cached"], false);
  EXPECT_TRUE(second["terms"].empty());
  ASSERT_TRUE(std::getline(lines, line));
  const nlohmann::json tagged = nlohmann::json::parse(line)["terms"][0];
  EXPECT_EQ(tagged["tags"], nlohmann::json::parse(R"([
      {"title":"x,y","hot":false,"group":1},
      {"title":"z","hot":true,"group":2}])"));
  // Three records give exactly three lines.
  EXPECT_FALSE(std::getline(lines, line));
}

TEST(EncodeOutput, GbkBytesExactWithQuestionMarksCounted) {
  std::size_t substituted = 0;
  // 中文 ? € 😀 ✓: the question mark of the input is not counted.
  EXPECT_EQ(EncodeOutput("\xE4\xB8\xAD\xE6\x96\x87 ? \xE2\x82\xAC "
                         "\xF0\x9F\x98\x80 \xE2\x9C\x93\n",
                         OutputEncoding::kGbk, substituted),
            "\xD6\xD0\xCE\xC4 ? \x80 ? ?\n");
  // The output holds three "?" and the input one, so 3 - 1 = 2 are counted.
  EXPECT_EQ(substituted, 2u);
  EXPECT_EQ(EncodeOutput("\xE4\xB8\xAD", OutputEncoding::kUtf8, substituted),
            "\xE4\xB8\xAD");
  // UTF-8 output substitutes nothing, so the counter stays at 2.
  EXPECT_EQ(substituted, 2u);
}

}  // namespace
