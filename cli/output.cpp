/*
 * Implements the writers behind MakeWriter and the helpers they share. One writer serves a whole
 * run: Begin gives any header once, then Lookup turns each finished lookup into complete lines of
 * UTF-8 text, which the caller passes through EncodeOutput before writing. LinesWriter keeps state
 * across calls to drop repeats. RowWriter serves both TSV and CSV, told apart only by its field
 * function, separator and line end. JsonWriter writes one object per lookup, failed ones included.
 */
#include "cli/output.h"

#include <algorithm>

#include "cli/json_value.h"
#include "suggest/reply.h"
#include "text/codepage.h"

namespace {

class LinesWriter : public OutputWriter {
 public:
  std::string Lookup(const LookupRecord& record) override {
    std::string out;
    for (const Suggestion& s : record.result.suggestions) {
      // insert's second is false for a term already written by any earlier lookup, so "a,b" found
      // by two lookups is written once. A lookup without terms returns an empty string.
      if (seen_.insert(s.term).second) out += s.term + "\n";
    }
    return out;
  }

 private:
  std::unordered_set<std::string> seen_;
};

// A TSV field cannot quote: a tab or a line break inside becomes a space.
std::string TsvField(std::string_view field) {
  // Each tab, LF or CR becomes one space, so "two\r\nlines" gives "two  lines", with two spaces.
  std::string out(field);
  std::replace_if(
      out.begin(), out.end(),
      [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return out;
}

}  // namespace

std::string TagsColumn(const std::vector<Tag>& tags) {
  std::string column;
  for (const Tag& tag : tags) {
    if (!column.empty()) column += '|';
    column += tag.title;
    // With tags x,y (not hot) and z (hot), the column is "x,y|z*". A term without tags gets an
    // empty column.
    if (tag.hot) column += '*';
  }
  return column;
}

namespace {

// Rows of keyword, term, number, depth, rank, with `field` quoting each
// text and `separator`, `lineEnd` between them.
class RowWriter : public OutputWriter {
 public:
  using FieldFunction = std::string (*)(std::string_view);
  RowWriter(FieldFunction field, std::string_view separator,
            std::string_view lineEnd)
      : field_(field), separator_(separator), lineEnd_(lineEnd) {}

  std::string Begin() override {
    return Row({"keyword", "term", "number", "depth", "rank", "tags"});
  }

  std::string Lookup(const LookupRecord& record) override {
    std::string out;
    int rank = 0;
    // rank restarts at 1 for every lookup and follows the order of the reply. A lookup without
    // terms writes no row.
    for (const Suggestion& s : record.result.suggestions) {
      out += Row({record.query.text, s.term, s.number,
                  std::to_string(record.query.depth), std::to_string(++rank),
                  TagsColumn(s.tags)});
    }
    return out;
  }

 private:
  std::string Row(std::initializer_list<std::string_view> fields) const {
    std::string row;
    for (const std::string_view f : fields) {
      if (!row.empty()) row += separator_;
      row += field_(f);
    }
    return row + std::string(lineEnd_);
  }

  FieldFunction field_;
  // Views of the string literals that MakeWriter passes in.
  std::string_view separator_, lineEnd_;
};

class JsonWriter : public OutputWriter {
 public:
  std::string Lookup(const LookupRecord& record) override {
    const LookupResult& r = record.result;
    Json terms = Json::array();
    for (const Suggestion& s : r.suggestions) {
      Json tags = Json::array();
      for (const Tag& t : s.tags) {
        tags.push_back(
            {{"title", t.title}, {"hot", t.hot}, {"group", t.group}});
      }
      terms.push_back({{"term", s.term},
                       {"number", NumberValue(s.number)},
                       {"tags", tags}});
    }
    const Json line = {
        {"keyword", record.query.text},
        {"root", record.query.keyword},
        {"parent", NullWhenEmpty(record.query.parent)},
        {"depth", record.query.depth},
        {"outcome", OutcomeName(r.outcome)},
        {"status", r.status == 0 ? Json(nullptr) : Json(r.status)},
        {"error", NullWhenEmpty(r.error)},
        {"attempts", record.attempts},
        {"cached", record.cached},
        {"terms", terms},
    };
    // A compact dump: no newline inside the object, and non-ASCII text is not escaped. Invalid
    // UTF-8 is replaced rather than throwing, so every lookup still gets exactly one line.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  }
};

}  // namespace

std::string CsvField(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(field);
  }
  std::string out = "\"";
  for (const char c : field) {
    // Each quote is doubled inside the quoted field: say "hi" becomes "say ""hi""". A field
    // without a comma, quote or line break passes unchanged.
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::unique_ptr<OutputWriter> MakeWriter(OutputFormat format) {
  switch (format) {
    case OutputFormat::kTsv:
      return std::make_unique<RowWriter>(TsvField, "\t", "\n");
    case OutputFormat::kCsv:
      return std::make_unique<RowWriter>(CsvField, ",", "\r\n");
    case OutputFormat::kJson:
      return std::make_unique<JsonWriter>();
    case OutputFormat::kLines:
      // kLines, and any value outside the enum, falls through to LinesWriter.
      break;
  }
  return std::make_unique<LinesWriter>();
}

std::string EncodeOutput(std::string_view utf8, OutputEncoding encoding,
                         std::size_t& substituted) {
  if (encoding == OutputEncoding::kUtf8) return std::string(utf8);
  // "?" maps to itself, so every "?" beyond those of the input stands for a
  // character that GBK lacks.
  const std::string gbk = Utf8ToAnsi(Text(utf8));
  const auto marks = [](std::string_view s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '?'));
  };
  // The count is added, not assigned, so one counter can total a whole run. A UTF-8 piece leaves
  // it untouched.
  substituted += marks(gbk) - marks(utf8);
  return gbk;
}
