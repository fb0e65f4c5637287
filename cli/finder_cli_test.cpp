// finder-cli from the outside: the built program against HTTPS servers on
// 127.0.0.1 that the tests start, trusted through --ca-file.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "testing/child_process.h"
#include "testing/fake_suggestion_service.h"
#include "testing/refusing_port.h"
#include "testing/scratch.h"
#include "testing/test_certificates.h"

namespace {

// The path of the built program comes from FINDER_CLI.
const std::string kProgram = FINDER_CLI;

// The test service, no delay, and no history (the user's is never touched).
std::vector<std::string> Arguments(const std::string& origin,
                                   std::vector<std::string> more) {
  std::vector<std::string> args = {
      "--service",   origin,
      "--ca-file",   SharedTestCertificates().authorityFile,
      "--delay",     "0",
      "--no-history"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Each output line must be one JSON object, because parse throws on anything else.
std::vector<nlohmann::json> JsonLines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// Each keyword draws a different reply. Each line of output must then carry the expected outcome,
// status, term count and error text.
TEST(FinderCli, EachAnswerEndsInItsOutcome) {
  FakeService service({
      {"terms", Reply(200, Jsonp(R"([["t1","5"],["t2","x"]])"))},
      {"empty", Reply(200, Jsonp("[]"))},
      {"missing", Reply(404, "not here")},
      {"busy",
       [](ServerConnection& c, int times) {
         // The first answer is 503 with Retry-After: 0 and the second is terms, so the retry
         // succeeds.
         c.Write(times == 1 ? HttpResponse(503, {"Retry-After: 0"}, "")
                            : HttpResponse(200, {}, Jsonp(R"([["b","1"]])")));
       }},
      {"blocked", Reply(200, "<!DOCTYPE html><html>\n<title>login</title>")},
      {"cut", Reply(200, R"(jsonp1199({"result":[["a","1"],["b)",
                    {"Content-Type: text/javascript"})},
  });
  const ProgramResult run = RunProgram(
      kProgram,
      Arguments(service.Origin(), {"-f", "json", "terms", "empty", "missing",
                                   "busy", "blocked", "cut"}));
  // Any failed lookup makes the exit status 1.
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  const std::vector<nlohmann::json> lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 6u) << run.out;
  const struct {
    std::string keyword, outcome;
    int status, terms;
    std::string errorHas;
  } want[] = {
      {"terms", "terms", 200, 2, ""},
      {"empty", "none", 200, 0, ""},
      {"missing", "http-error", 404, 0, "HTTP 404"},
      {"busy", "terms", 200, 1, ""},
      {"blocked", "bad-reply", 200, 0,
       "content type \"text/html; charset=UTF-8\"; begins \"<!DOCTYPE html>"},
      {"cut", "bad-reply", 200, 0, "text/javascript"},
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(want[i].keyword);
    EXPECT_EQ(lines[i]["keyword"], want[i].keyword);
    EXPECT_EQ(lines[i]["outcome"], want[i].outcome);
    EXPECT_EQ(lines[i]["status"], want[i].status);
    EXPECT_EQ(lines[i]["terms"].size(),
              static_cast<std::size_t>(want[i].terms));
    if (!want[i].errorHas.empty()) {
      EXPECT_NE(lines[i]["error"].get<std::string>().find(want[i].errorHas),
                std::string::npos)
          << lines[i]["error"];
    }
  }
  EXPECT_EQ(lines[0]["terms"][0]["number"], 5);
  // A number that parses is written as a JSON number, and any other number stays a string.
  EXPECT_EQ(lines[0]["terms"][1]["number"], "x");
  // The failures are counted on standard error.
  EXPECT_NE(run.err.find("6 lookups (2 terms, 1 none, 1 http-error, "
                         "2 bad-reply, 0 network-error)"),
            std::string::npos)
      << run.err;
  // Seven requests (one retry) over one connection: one TLS handshake.
  EXPECT_EQ(service.Asked().size(), 7u);
  // Seven requests means six keywords plus the one retry of "busy".
  EXPECT_EQ(service.Connections(), 1);
}

// Three kinds of no answer are tried: a refused connection, a stall past the one-second timeout,
// and a certificate for another host name. Each must end as network-error after three attempts,
// with its reason in the error.
TEST(FinderCli, NoAnswerIsANetworkErrorWithItsReason) {
  FakeService stalling(
      {{"k", [](ServerConnection& c, int) { c.WaitForClientClose(); }}});
  FakeService otherName({}, &SharedTestCertificates().otherName);
  const RefusingPort refusing;
  const struct {
    std::string name, origin, reasonHas;
  } cases[] = {
      {"refused", "https://127.0.0.1:" + std::to_string(refusing.Port()),
       "onnect"},
      {"stall", stalling.Origin(), "timed out"},
      {"certificate for another name", otherName.Origin(), "SSL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult run = RunProgram(
        kProgram, Arguments(c.origin, {"-f", "json", "--timeout", "1", "k"}));
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    const std::vector<nlohmann::json> lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["outcome"], "network-error");
    // No HTTP status came back, so the status is null.
    EXPECT_TRUE(lines[0]["status"].is_null());
    EXPECT_EQ(lines[0]["attempts"], 3);  // retried twice
    EXPECT_NE(lines[0]["error"].get<std::string>().find(c.reasonHas),
              std::string::npos)
        << lines[0]["error"];
  }
  // The certificate check failed before any request reached that server.
  EXPECT_TRUE(otherName.Asked().empty());  // nothing went to the wrong host
}

// Each bad input must end with status 2, a message naming the problem, no output and no request to
// the service.
TEST(FinderCli, BadInputStopsBeforeAnyRequest) {
  FakeService service({});
  const ScratchDirectory scratch;
  const std::string list = (scratch.path() / "list.txt").string();
  { std::ofstream(list, std::ios::binary) << "good\n\nbad\xFF\n"; }
  const struct {
    std::vector<std::string> args;
    std::string input, message;
  } cases[] = {
      {{"-i", list}, "", "list.txt: line 3: the keyword is not valid UTF-8"},
      {{"-i", "-"},
       "a\n" + std::string(300, 'k') + "\n",
       "standard input: line 2: the keyword is longer than 256 bytes"},
      {{"-i", "-", "--input-encoding", "gbk"}, "\xD6", "not valid GBK"},
      {{"--format", "xml", "k"}, "", "--format"},
      {{}, "", "no keyword"},
      {{"--expand", "1", "--modifiers", ",", "k"}, "", "no modifier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const ProgramResult run =
        RunProgram(kProgram, Arguments(service.Origin(), c.args), c.input);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(service.Asked().empty());
}

// The GBK line is converted to UTF-8 to ask for the keyword, and the CR of its CR LF ending is
// dropped. The output is converted back to GBK: the emoji, which GBK lacks, becomes "?" and is
// counted on standard error.
TEST(FinderCli, GbkInputAndOutputBytesAreExact) {
  FakeService service({
      {"\xE4\xB8\xAD",                                            // 中
       Reply(200, Jsonp("[[\"\xE4\xB8\xAD\xE6\x96\x87\",\"1\"],"  // 中文
                        "[\"\xF0\x9F\x98\x80 x\",\"2\"]]"))},     // 😀 x
  });
  const ProgramResult run = RunProgram(
      kProgram,
      Arguments(service.Origin(),
                {"-i", "-", "--input-encoding", "gbk", "--encoding", "gbk"}),
      "\xD6\xD0\r\n");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "\xD6\xD0\xCE\xC4\n? x\n");
  EXPECT_NE(run.err.find("1 characters that GBK lacks"), std::string::npos)
      << run.err;
}

// The term holds a comma, quotes and a newline. It is quoted with its quotes doubled, and its
// inner newline stays LF while rows end in CR LF.
TEST(FinderCli, CsvFileIsWrittenWholeWithAByteOrderMark) {
  FakeService service({{"k", Reply(200, Jsonp(R"([["a, \"b\"\nc","7"]])"))}});
  const ScratchDirectory scratch;
  const auto file = scratch.path() / "out.csv";
  const ProgramResult run = RunProgram(
      kProgram,
      Arguments(service.Origin(), {"-f", "csv", "-o", file.string(), "k"}));
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(file),
            "\xEF\xBB\xBF"
            "keyword,term,number,depth,rank,tags\r\n"
            "k,\"a, \"\"b\"\"\nc\",7,0,1,\r\n");
  // Only out.csv remains, so no other file was left in the directory.
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"out.csv"});
}

// With --expand 1, "k" grows its two modifier queries and then its terms "k x" and "y". "y", found
// again under "k 男", is not queued twice.
TEST(FinderCli, ExpansionWithOwnModifiersWithinTheBudget) {
  FakeService service({
      {"k", Reply(200, Jsonp(R"([["k x","1"],["y","2"]])"))},
      {"k \xE7\x94\xB7", Reply(200, Jsonp(R"([["y","1"],["z","2"]])"))},
  });
  const ProgramResult run = RunProgram(
      kProgram,
      Arguments(service.Origin(), {"--expand", "1", "--modifiers",
                                   "\xE7\x94\xB7,\xE5\xA5\xB3",  // 男,女
                                   "k"}));
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  // Each distinct term is printed once, in the order found.
  EXPECT_EQ(run.out, "k x\ny\nz\n");
  EXPECT_EQ(service.Asked(),
            (std::vector<std::string>{"k", "k \xE7\x94\xB7", "k \xE5\xA5\xB3",
                                      "k x", "y"}));

  FakeService budgeted({});
  const ProgramResult stopped = RunProgram(
      kProgram, Arguments(budgeted.Origin(),
                          {"--expand", "1", "--max-requests", "3", "k"}));
  EXPECT_EQ(stopped.exitStatus, 0) << stopped.err;
  // With a budget of 3, only "k" and the queries for the first two default modifiers, "a" and "b",
  // are sent.
  EXPECT_EQ(budgeted.Asked(), (std::vector<std::string>{"k", "k a", "k b"}));
  // 34 is the 36 modifier queries of "k" less the two already sent.
  EXPECT_NE(stopped.err.find("budget of 3 requests (--max-requests); 34 "
                             "queued lookups left"),
            std::string::npos)
      << stopped.err;
}

// SIGINT arrives while "c" stalls. The terms of "a" and "b" must already be in the file, the
// program must report "interrupted" and exit with 130, and "d" must never be asked.
TEST(FinderCli, InterruptWritesWhatWasFoundAndExits130) {
  std::atomic<bool> stalled{false};
  FakeService service({
      {"a", Reply(200, Jsonp(R"([["found a","1"]])"))},
      {"b", Reply(200, Jsonp(R"([["found b","1"]])"))},
      {"c",
       [&](ServerConnection& c, int) {
         stalled = true;
         c.WaitForClientClose();
       }},
  });
  const ScratchDirectory scratch;
  const auto file = scratch.path() / "terms.txt";
  ChildProcess child(
      kProgram,
      Arguments(service.Origin(), {"-o", file.string(), "a", "b", "c", "d"}));
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!stalled && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(stalled);
  child.Signal(SIGINT);
  const ProgramResult run = child.Wait();
  EXPECT_EQ(run.exitStatus, 130) << run.err;
  EXPECT_EQ(ReadFile(file), "found a\nfound b\n");
  EXPECT_NE(run.err.find("interrupted"), std::string::npos) << run.err;
  EXPECT_EQ(service.Asked(), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
