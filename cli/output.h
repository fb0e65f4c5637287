// The output formats of a run. Each writer turns finished lookups into
// UTF-8 text, piece by piece, so that standard output can be written as
// the run goes. A final step converts to GBK where asked.
//   lines  unique terms in the order first seen, one per line
//   tsv    keyword, term, number, depth, rank, tags: one row per term, header
//          first
//   csv    the same as RFC 4180 (quoted where needed, CR LF line ends)
//   json   JSON Lines: one object per lookup
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "cli/run.h"

enum class OutputFormat { kLines, kTsv, kCsv, kJson };
enum class OutputEncoding { kUtf8, kGbk };

class OutputWriter {
 public:
  virtual ~OutputWriter() = default;
  // What stands before the first lookup (a header row).
  [[nodiscard]] virtual std::string Begin() { return {}; }
  [[nodiscard]] virtual std::string Lookup(const LookupRecord& record) = 0;
};

[[nodiscard]] std::unique_ptr<OutputWriter> MakeWriter(OutputFormat format);

// The tags of a term for one column: titles joined by "|", a hot one
// followed by "*".
[[nodiscard]] std::string TagsColumn(const std::vector<Tag>& tags);

// One CSV field, quoted when it holds a comma, a quote or a line break.
[[nodiscard]] std::string CsvField(std::string_view field);

// The bytes to write for a piece of UTF-8 output: as it is, or in GBK with
// "?" for each character that GBK lacks; `substituted` counts those.
[[nodiscard]] std::string EncodeOutput(std::string_view utf8,
                                       OutputEncoding encoding,
                                       std::size_t& substituted);

// Put once in front of UTF-8 CSV, so that a spreadsheet reads it as UTF-8.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
