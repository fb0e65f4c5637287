/*
 * Turns the command line into a CliOptions with CLI11, then checks what CLI11 cannot: the proxy
 * and service URLs, the proxy credentials, the --max-age duration, the --expand-with list, and
 * which modes and keyword sources may go together. Most options write straight into the struct.
 * The rest go into local strings that a later step checks and converts. Help and CLI11's own parse
 * errors print through app.exit. Every rejection after parsing goes through one usage lambda, so
 * each ends with a one-line message on standard error and kExitUsage, and the caller gets no
 * options.
 */
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <map>
#include <sstream>

#include "cli/duration.h"

namespace {

constexpr const char* kDescription =
    "Looks up search-term suggestions for many keywords, optionally expanded "
    "into their long tail,\nand writes the terms for a spreadsheet or a "
    "script. Keywords come from the arguments or\nfrom -i FILE, one per line.";

// A raw string, so the tables keep their alignment when --help prints them after the option list.
constexpr const char* kFooter = R"(Every lookup ends in one outcome:
  terms          HTTP 200, the reply reads, at least one term
  none           HTTP 200, the reply reads, no term
  http-error     any other HTTP status
  bad-reply      HTTP 200 but not a suggestion reply (a login or block page)
  network-error  no answer: name lookup, connection, TLS, timeout

History: every lookup is recorded in
  ${XDG_DATA_HOME:-~/.local/share}/finder/history.sqlite3 (--history FILE,
  --no-history). --max-age reuses young answers, --resume continues a run
  that did not finish, --runs lists the runs, --diff compares two, --replay
  writes one again.

Exit status:
  0    every lookup was answered (terms or none)
  1    some lookup failed, or the output could not be written
  2    bad usage or bad input (nothing was asked)
  130  interrupted (what was found so far is written)

Examples:
  finder-cli 连衣裙 手机壳
  finder-cli -i keywords.txt -f csv -o terms.csv
  finder-cli --expand 1 --modifiers "男,女,夏季" -f json 连衣裙
  finder-cli -i - --input-encoding gbk --encoding gbk < words-gbk.txt
  finder-cli --expand 2 --max-requests 300 手机壳   (then: finder-cli --resume)
  finder-cli --max-age 7d -i keywords.txt -f json
  finder-cli --diff -f csv -o changes.csv)";

// Validators whose own description would clutter the help: each option's
// text says what it takes.
CLI::Validator Quiet(CLI::Validator validator) {
  validator.description("");
  return validator;
}

// Accepts any key of `choices` in any letter case and stores the mapped enum value, so "--format
// CSV" gives kCsv. Any other word is a CLI11 parse error, which ends with kExitUsage.
template <typename Map>
CLI::Validator Choice(const Map& choices) {
  return Quiet(CLI::CheckedTransformer(choices, CLI::ignore_case));
}

// "http://host:port/" or "host:port" as the request routine takes it.
bool ProxyHostPort(std::string url, std::string& out) {
  if (url.starts_with("http://")) url.erase(0, 7);
  if (!url.empty() && url.back() == '/') url.pop_back();
  if (url.empty() || url.find("://") != std::string::npos ||
      url.find('/') != std::string::npos) {
    return false;
  }
  out = url;
  return true;
}

bool ServiceOrigin(std::string url, std::string& out) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  if (!url.starts_with("https://") && !url.starts_with("http://")) {
    return false;
  }
  const std::size_t hostStart = url.find("://") + 3;
  if (url.size() == hostStart ||
      url.find_first_of("/?#", hostStart) != std::string::npos) {
    return false;
  }
  out = url;
  return true;
}

}  // namespace

std::optional<CliOptions> ParseCommandLine(int argc, char** argv,
                                           int& exitStatus) {
  // Any option not given leaves o with its member initializer, so those initializers are the real
  // defaults.
  CliOptions o;
  CLI::App app(kDescription, "finder-cli");
  app.footer(kFooter);
  app.get_formatter()->column_width(34);
  app.add_option("KEYWORD", o.keywords, "Keywords to look up (UTF-8)");
  app.add_option("-i,--input", o.inputFile,
                 "Read keywords from FILE, one per line (- for standard "
                 "input); blank lines are skipped")
      ->type_name("FILE");
  // Both encoding and format names go through Choice, so each option accepts exactly the keys of
  // its map.
  const std::map<std::string, InputEncoding> inputEncodings{
      {"utf-8", InputEncoding::kUtf8}, {"gbk", InputEncoding::kGbk}};
  app.add_option("--input-encoding", o.inputEncoding,
                 "Encoding of the input file: utf-8 (a byte-order mark is "
                 "accepted) or gbk")
      ->transform(Choice(inputEncodings))
      ->type_name("utf-8|gbk");
  app.add_option("-o,--output", o.outputFile,
                 "Write to FILE (whole or not at all) instead of standard "
                 "output")
      ->type_name("FILE");
  const std::map<std::string, OutputFormat> formats{
      {"lines", OutputFormat::kLines},
      {"tsv", OutputFormat::kTsv},
      {"csv", OutputFormat::kCsv},
      {"json", OutputFormat::kJson}};
  app.add_option("-f,--format", o.format,
                 "lines: unique terms, one per line; tsv, csv: keyword, term, "
                 "number, depth, rank; json: JSON Lines, one object per "
                 "lookup")
      ->transform(Choice(formats))
      ->type_name("lines|tsv|csv|json");
  const std::map<std::string, OutputEncoding> encodings{
      {"utf-8", OutputEncoding::kUtf8}, {"gbk", OutputEncoding::kGbk}};
  app.add_option("--encoding", o.encoding,
                 "Output encoding: utf-8 (CSV gets a byte-order mark) or gbk "
                 "(a character GBK lacks becomes ?)")
      ->transform(Choice(encodings))
      ->type_name("utf-8|gbk");
  // default_str only shows the default in --help. The value used when the option is absent is the
  // CliOptions initializer, so the two have to agree.
  app.add_option("-e,--expand", o.expandDepth,
                 "Expand each keyword DEPTH levels: the keyword followed by "
                 "each modifier, and each new term found, again while depth "
                 "remains")
      ->type_name("DEPTH")
      ->check(Quiet(CLI::Range(0, 10)))
      ->default_str("0");
  app.add_option("--modifiers", o.modifiers,
                 "Comma-separated modifiers for --expand (default a-z, 0-9)")
      ->type_name("LIST");
  app.add_option("--modifiers-file", o.modifiersFile,
                 "Modifiers for --expand from FILE, one per line (read like "
                 "the input file)")
      ->type_name("FILE");
  app.add_option("--delay", o.delayMs, "Milliseconds between two requests")
      ->type_name("MS")
      ->check(Quiet(CLI::Range(0, 600000)))
      ->default_str("250");
  app.add_option("--max-requests", o.maxRequests,
                 "Stop cleanly after N requests (retries count); says how "
                 "many lookups were left")
      ->type_name("N")
      ->check(Quiet(CLI::Range(1, 10000000)))
      ->default_str("300");
  app.add_option("--timeout", o.timeoutSeconds,
                 "Give up a phase of an exchange after SECONDS without "
                 "progress")
      ->type_name("SECONDS")
      ->check(Quiet(CLI::Range(1, 3600)))
      ->default_str("15");
  // These take forms CLI11 cannot check, so they are parsed into locals and validated after
  // app.parse.
  std::string proxy, proxyUser, service;
  app.add_option("--proxy", proxy, "Send requests through an HTTP proxy")
      ->type_name("URL");
  app.add_option("--proxy-user", proxyUser, "Basic credentials for the proxy")
      ->type_name("USER:PASSWORD");
  app.add_option("--service", service,
                 "Ask the suggestion service at another origin (a mirror, a "
                 "test server), e.g. https://127.0.0.1:8443")
      ->type_name("URL");
  app.add_option("--ca-file", o.caFile,
                 "Trust the CA certificates of FILE (PEM) as well; "
                 "certificates are always checked")
      ->type_name("FILE")
      ->check(Quiet(CLI::ExistingFile));
  std::string expandWith;
  app.add_option("--expand-with", expandWith,
                 "What grows a query: modifiers (default), tags (each term "
                 "followed by each of its refinement tags, hot ones first), "
                 "or modifiers,tags")
      ->type_name("LIST");
  app.add_flag("-q,--quiet", o.quiet, "Print only errors on standard error");
  app.add_option("--history", o.historyFile,
                 "Record the run in FILE instead of the default history")
      ->type_name("FILE");
  app.add_flag("--no-history", o.noHistory, "Record nothing");
  std::string maxAge;
  app.add_option("--max-age", maxAge,
                 "Take a query answered within AGE (90s, 30m, 12h, 7d) from "
                 "the history instead of the service")
      ->type_name("AGE");
  // The option pointer is kept so that its count can be read after parsing. expected(0, 1) lets
  // --resume stand alone or take one run id.
  auto* resume =
      app.add_option("--resume", o.resumeRun,
                     "Continue the newest run that did not finish (or RUN): "
                     "same keywords, options and queue; answered queries are "
                     "not asked again")
          ->type_name("[RUN]")
          ->expected(0, 1);
  app.add_flag("--runs", o.listRuns,
               "List the recorded runs, newest first, and ask nothing");
  // Zero, one or two run ids may follow --diff. The pointer is kept for the same reason as
  // --resume.
  auto* diff = app.add_option("--diff", o.diffRuns,
                              "Show what changed between two runs (default: "
                              "the last two finished runs that share "
                              "keywords): terms that appeared, vanished, "
                              "moved or changed number")
                   ->type_name("[RUN_A [RUN_B]]")
                   ->expected(0, 2);
  app.add_option("--replay", o.replayRun,
                 "Write a recorded run in any format, without a request")
      ->type_name("RUN");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // app.exit prints the help and returns its status; the header documents it as 0.
    exitStatus = app.exit(e);
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    (void)app.exit(e);
    // app.exit has already printed the error. The status it returns is replaced, so every parse
    // error ends with kExitUsage.
    exitStatus = kExitUsage;
    return std::nullopt;
  }

  // A bare --resume leaves resumeRun at 0, the same as no --resume at all. So the option's count,
  // not its value, says whether it was given.
  o.resume = resume->count() > 0;
  o.diff = diff->count() > 0;
  // Given without a value, the option still fills in a 0.
  std::erase(o.diffRuns, 0);
  // Returns std::nullopt, so each check below can end the function with `return usage(...)`, and
  // exitStatus is set on the way out.
  const auto usage = [&](const std::string& message) {
    std::cerr << "finder-cli: " << message << "\nRun with --help for more."
              << std::endl;
    exitStatus = kExitUsage;
    return std::nullopt;
  };
  // o.proxy is filled only through this conversion; without --proxy it stays empty.
  if (!proxy.empty() && !ProxyHostPort(proxy, o.proxy)) {
    return usage("--proxy takes http://host:port");
  }
  if (!proxyUser.empty()) {
    // The split is at the first colon: "u:p:w" gives user "u" and password "p:w". A password may
    // hold colons, but a user name cannot.
    const std::size_t colon = proxyUser.find(':');
    if (colon == std::string::npos) {
      return usage("--proxy-user takes USER:PASSWORD");
    }
    o.proxyUser = proxyUser.substr(0, colon);
    o.proxyPassword = proxyUser.substr(colon + 1);
  }
  if (!service.empty() && !ServiceOrigin(service, o.service)) {
    return usage("--service takes an origin: https://host[:port]");
  }
  if (!maxAge.empty()) {
    // ParseDuration gives no value for text it cannot read, and that becomes a usage error.
    // Without --max-age, maxAgeSeconds stays unset.
    o.maxAgeSeconds = ParseDuration(maxAge);
    if (!o.maxAgeSeconds) {
      return usage("--max-age takes a number and a unit: 90s, 30m, 12h, 7d");
    }
  }
  if (!expandWith.empty()) {
    // Giving the list replaces the default. Both flags are cleared, then each item sets its own,
    // so "tags" alone turns modifier expansion off. Repeated items are harmless. An empty item, as
    // in ",tags", counts as an unknown word.
    o.expandWithModifiers = o.expandWithTags = false;
    std::istringstream list(expandWith);
    for (std::string item; std::getline(list, item, ',');) {
      if (item == "modifiers") {
        o.expandWithModifiers = true;
      } else if (item == "tags") {
        o.expandWithTags = true;
      } else {
        return usage("--expand-with takes modifiers, tags or modifiers,tags");
      }
    }
  }
  // Each of the four modes that replace a plain run adds one. More than one is rejected because
  // they cannot run together.
  const int modes =
      int(o.resume) + int(o.listRuns) + int(o.diff) + int(o.replayRun != 0);
  if (modes > 1) {
    return usage("--resume, --runs, --diff and --replay go one at a time");
  }
  // Every one of these modes reads the history, so none can be combined with --no-history.
  if (modes > 0 && o.noHistory) {
    return usage("--no-history leaves nothing to resume, list or compare");
  }
  // lookups is true for a plain run and for --resume. Since at most one mode is set here, the
  // first branch is taken whenever a mode is set. --resume takes its keywords from the run it
  // continues, and the other modes ask nothing, so neither accepts keywords.
  const bool lookups = modes == 0 || o.resume;
  if (!lookups || o.resume) {
    if (!o.inputFile.empty() || !o.keywords.empty()) {
      return usage(o.resume ? "--resume takes the keywords of the run it "
                              "continues"
                            : "--runs, --diff and --replay take no keyword");
    }
  } else {
    // A plain run needs exactly one keyword source: both or neither is a usage error.
    if (!o.inputFile.empty() && !o.keywords.empty()) {
      return usage("give keywords as arguments or with -i, not both");
    }
    if (o.inputFile.empty() && o.keywords.empty()) {
      return usage("no keyword: give keywords as arguments or with -i FILE");
    }
  }
  if (!o.modifiers.empty() && !o.modifiersFile.empty()) {
    return usage("give --modifiers or --modifiers-file, not both");
  }
  // Reached only when every check passed. exitStatus is not written on this path.
  return o;
}
