/*
 * Loads a run's keywords and modifiers from arguments, a file or standard input, returning either
 * the items or a message for the user. A file named in the options takes precedence over the
 * arguments. Lines from files pass through ReadKeywords in the chosen input encoding, and the
 * --modifiers list passes through it as UTF-8.
 */
#include "cli/sources.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

#include "cli/expand.h"
#include "files/replace_file.h"

namespace {

Loaded LoadLines(const std::string& path, InputEncoding encoding) {
  std::string contents;
  Loaded loaded = ReadWholeFile(path, contents);
  if (!loaded.error.empty()) return loaded;
  KeywordReading reading = ReadKeywords(contents, encoding);
  // Read errors already carry the path; a parse error gets the name here, with "-" shown as
  // standard input.
  const std::string name = path == "-" ? "standard input" : path;
  if (!reading.error.empty()) return {{}, name + ": " + reading.error};
  return {std::move(reading.keywords), {}};
}

}  // namespace

Loaded ReadWholeFile(const std::string& path, std::string& out) {
  if (path == "-") {
    out.assign(std::istreambuf_iterator<char>(std::cin),
               std::istreambuf_iterator<char>());
    // Only bad() marks a failed read; reaching the end of input is the normal way out.
    if (std::cin.bad()) return {{}, "standard input could not be read"};
    return {};
  }
  // Binary mode keeps the bytes as they are, so the encoding reader sees the file unchanged.
  std::ifstream file(PathFromUtf8(path), std::ios::binary);
  if (!file) return {{}, path + ": " + std::strerror(errno)};
  out.assign(std::istreambuf_iterator<char>(file),
             std::istreambuf_iterator<char>());
  if (file.bad()) return {{}, path + ": could not be read"};
  return {};
}

Loaded LoadKeywords(const CliOptions& options) {
  if (!options.inputFile.empty()) {
    Loaded loaded = LoadLines(options.inputFile, options.inputEncoding);
    if (loaded.error.empty() && loaded.items.empty()) {
      loaded.error = options.inputFile + ": no keyword in it";
    }
    return loaded;
  }
  Loaded loaded;
  for (std::size_t i = 0; i < options.keywords.size(); ++i) {
    const std::string problem = KeywordProblem(options.keywords[i]);
    if (!problem.empty()) {
      return {{},
              "argument " + std::to_string(i + 1) + ": the keyword " + problem};
    }
    // Empty arguments are skipped without error, though positions in messages still count them,
    // 1-based.
    if (!options.keywords[i].empty())
      loaded.items.push_back(options.keywords[i]);
  }
  // Also reached when no keyword argument was given at all.
  if (loaded.items.empty()) loaded.error = "no keyword: every one is empty";
  return loaded;
}

Loaded LoadModifiers(const CliOptions& options) {
  if (!options.modifiersFile.empty()) {
    return LoadLines(options.modifiersFile, options.inputEncoding);
  }
  if (options.modifiers.empty()) return {DefaultModifiers(), {}};
  // The list goes through the same reader as a file: one modifier a line.
  std::string lines = options.modifiers;
  // "a,b" becomes the two lines "a" and "b".
  std::replace(lines.begin(), lines.end(), ',', '\n');
  KeywordReading reading = ReadKeywords(lines, InputEncoding::kUtf8);
  if (!reading.error.empty()) return {{}, "--modifiers: " + reading.error};
  if (reading.keywords.empty()) return {{}, "--modifiers: no modifier in it"};
  return {std::move(reading.keywords), {}};
}
