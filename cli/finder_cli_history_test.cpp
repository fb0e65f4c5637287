// finder-cli's history from the outside: the built program against a
// loopback HTTPS service, each test with a history file of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "testing/child_process.h"
#include "testing/fake_suggestion_service.h"
#include "testing/scratch.h"

namespace {

// The path of the built program comes from FINDER_CLI.
const std::string kProgram = FINDER_CLI;

class FinderCliHistory : public testing::Test {
 protected:
  // Each run targets the given fake service, trusts the shared test authority, waits nothing
  // between requests and writes this test's own history file. `more` is appended after these
  // options.
  std::vector<std::string> Args(const FakeService& service,
                                std::vector<std::string> more) const {
    std::vector<std::string> args = {
        "--service", service.Origin(),
        "--ca-file", SharedTestCertificates().authorityFile,
        "--delay",   "0",
        "--history", history_.string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  // One column of the first row of `sql` on the history.
  std::string Query(const std::string& sql) const {
    // The history is opened read-only so that a check cannot alter it. If prepare or step fails,
    // the result is an empty string.
    sqlite3* db = nullptr;
    sqlite3_open_v2(history_.string().c_str(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    sqlite3_stmt* statement = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(statement, 0);
      value = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
  }

  ScratchDirectory scratch_;
  // scratch_ is declared first, and members initialise in declaration order, so the path exists
  // when this is built.
  std::filesystem::path history_ = scratch_.path() / "history.sqlite3";
};

// Terms that grow a little tree under "k" for --expand 2 --modifiers x,y.
std::map<std::string, Answer> Tree() {
  return {
      {"k", Reply(200, Jsonp(R"([["k1","5"],["k2","4"]])"))},
      {"k x", Reply(200, Jsonp(R"([["kx1","3"]])"))},
      {"k1", Reply(200, Jsonp(R"([["k11","2"],["k2","9"]])"))},
      {"k2 y", Reply(200, Jsonp(R"([["k2y","1"]])"))},
  };
}

const std::vector<std::string> kTreeRun = {
    "--expand", "2", "--modifiers", "x,y", "-f", "json", "k"};

// One whole run sets the reference. Runs split by a request budget and by an interrupt must then
// print the same output and ask the same queries in the same order.
TEST_F(FinderCliHistory, ResumedRunsEqualOneUninterruptedRun) {
  FakeService whole(Tree());
  const ProgramResult uninterrupted = RunProgram(
      kProgram, Args(whole, kTreeRun));  // a history of its own below
  ASSERT_EQ(uninterrupted.exitStatus, 0) << uninterrupted.err;
  const std::size_t lookups = whole.Asked().size();
  // More than ten lookups make a budget of five need several runs.
  ASSERT_GT(lookups, 10u);
  // Removing the history makes the next job start afresh instead of finding the finished one.
  std::filesystem::remove(history_);

  // By budget: five requests a run until the job is done.
  FakeService budgeted(Tree());
  std::vector<std::string> args = kTreeRun;
  args.insert(args.end(), {"--max-requests", "5"});
  ProgramResult last = RunProgram(kProgram, Args(budgeted, args));
  int runs = 1;
  // A run stopped by its budget says "--resume continues" on standard error. The limit of 20 runs
  // stops the loop if resuming never finishes.
  while (last.err.find("--resume continues") != std::string::npos &&
         runs < 20) {
    last = RunProgram(kProgram, Args(budgeted, {"--resume", "--max-requests",
                                                "5", "-f", "json"}));
    ++runs;
  }
  EXPECT_EQ(last.exitStatus, 0) << last.err;
  // This is the ceiling of lookups over five. For example, 23 lookups give (23 + 4) / 5 = 5 runs.
  EXPECT_EQ(runs, static_cast<int>((lookups + 4) / 5));
  EXPECT_EQ(last.out, uninterrupted.out);
  EXPECT_EQ(budgeted.Asked(), whole.Asked());  // no query twice, same order
  std::filesystem::remove(history_);

  // By Ctrl+C while the service stalls on "k1" the first time.
  std::map<std::string, Answer> answers = Tree();
  std::atomic<bool> stalled{false};
  // Only the first ask of "k1" stalls. Later asks get the original reply, captured by the lambda.
  answers["k1"] = [&, reply = answers["k1"]](ServerConnection& c, int times) {
    if (times > 1) return reply(c, times);
    stalled = true;
    c.WaitForClientClose();
  };
  FakeService interrupted(answers);
  ChildProcess child(kProgram, Args(interrupted, kTreeRun));
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The loop waits until the stalled request is in flight, for at most 30 seconds, so that SIGINT
  // arrives during a lookup.
  while (!stalled && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  child.Signal(SIGINT);
  // 130 is 128 plus SIGINT's number, 2.
  EXPECT_EQ(child.Wait().exitStatus, 130);
  const ProgramResult resumed =
      RunProgram(kProgram, Args(interrupted, {"--resume", "-f", "json"}));
  EXPECT_EQ(resumed.exitStatus, 0) << resumed.err;
  EXPECT_EQ(resumed.out, uninterrupted.out);
  // Only the stalled query was asked again.
  std::vector<std::string> asked = interrupted.Asked();
  // There is exactly one extra request, and "k1" is the only query asked twice.
  EXPECT_EQ(asked.size(), lookups + 1);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "k1"), 2);
  // The finished job leaves nothing to resume.
  const ProgramResult nothing =
      RunProgram(kProgram, Args(interrupted, {"--resume"}));
  // Status 2 is returned once the job is finished and nothing is left to resume.
  EXPECT_EQ(nothing.exitStatus, 2);
  EXPECT_NE(nothing.err.find("nothing to resume"), std::string::npos);
}

// SIGKILL gives the program no chance to clean up. Still, each lookup already printed must be in
// the history exactly once, the file must pass its integrity check, and the run must be left
// without an end state.
TEST_F(FinderCliHistory, KilledRunKeepsEveryLookupItReported) {
  std::atomic<bool> stalled{false};
  FakeService service({
      {"a", Reply(200, Jsonp(R"([["ta","1"]])"))},
      {"b", Reply(200, Jsonp(R"([["tb","1"]])"))},
      {"c",
       [&](ServerConnection& c, int) {
         stalled = true;
         c.WaitForClientClose();
       }},
  });
  ChildProcess child(kProgram,
                     Args(service, {"-f", "json", "a", "b", "c", "d"}));
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!stalled && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(stalled);
  child.Signal(SIGKILL);
  const ProgramResult killed = child.Wait();
  EXPECT_EQ(killed.exitStatus, 128 + SIGKILL);
  // Every lookup printed is in the history, and the file is sound.
  std::istringstream printed(killed.out);
  int lines = 0;
  for (std::string line; std::getline(printed, line);) {
    const auto query =
        nlohmann::json::parse(line)["keyword"].get<std::string>();
    // The keywords here are single letters, so splicing them into the SQL text is enough for the
    // count.
    EXPECT_EQ(
        Query("SELECT COUNT(*) FROM lookups WHERE query = '" + query + "'"),
        "1")
        << query;
    ++lines;
  }
  // "a" and "b" were answered and printed, "c" stalled, and "d" was never asked.
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(Query("PRAGMA integrity_check"), "ok");
  // A run killed before it ended has a NULL end_state, which COALESCE reads as "none".
  EXPECT_EQ(Query("SELECT COALESCE(end_state, 'none') FROM runs"), "none");
}

// The first run fills the history. The second, with --max-age 1h, finds those answers young
// enough, reports them as cached and asks nothing.
TEST_F(FinderCliHistory, YoungAnswersAreReusedWithoutAsking) {
  FakeService service(Tree());
  ASSERT_EQ(RunProgram(kProgram, Args(service, {"k", "k1"})).exitStatus, 0);
  const std::size_t asked = service.Asked().size();
  const ProgramResult again = RunProgram(
      kProgram, Args(service, {"--max-age", "1h", "-f", "json", "k", "k1"}));
  EXPECT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_EQ(service.Asked().size(), asked);  // nothing asked
  std::istringstream lines(again.out);
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json lookup = nlohmann::json::parse(line);
    EXPECT_EQ(lookup["cached"], true);
    EXPECT_EQ(lookup["outcome"], "terms");
  }
  // Without --max-age the service is asked again.
  ASSERT_EQ(RunProgram(kProgram, Args(service, {"k"})).exitStatus, 0);
  // Without --max-age, "k" is asked once more.
  EXPECT_EQ(service.Asked().size(), asked + 1);
}

// The service answers "k" differently on its second ask, so the last two runs differ by one
// appeared term, one vanished term, three moved terms and one new number.
TEST_F(FinderCliHistory, DiffShowsWhatChangedBetweenTwoRuns) {
  FakeService service({
      {"k",
       [](ServerConnection& c, int times) {
         c.Write(HttpResponse(
             200, {},
             Jsonp(
                 times == 1
                     ? R"([["stays","1"],["goes","2"],["moves","3"],["renumbered","4"]])"
                     : R"([["moves","3"],["stays","1"],["renumbered","40"],["comes","5"]])")));
       }},
  });
  ASSERT_EQ(RunProgram(kProgram, Args(service, {"k"})).exitStatus, 0);
  ASSERT_EQ(RunProgram(kProgram, Args(service, {"k"})).exitStatus, 0);
  const ProgramResult diff = RunProgram(kProgram, Args(service, {"--diff"}));
  EXPECT_EQ(diff.exitStatus, 0) << diff.err;
  // In the second reply the ranks are moves 1, stays 2, renumbered 3 and comes 4. So "renumbered"
  // moves from 4 to 3, and its number 4 becomes 40, which gives it two lines.
  EXPECT_EQ(diff.out,
            "k\n"
            "  + comes (4)\n"
            "  - goes (2)\n"
            "  ~ moves: 3 -> 1\n"
            "  ~ stays: 1 -> 2\n"
            "  ~ renumbered: 4 -> 3\n"
            "  # renumbered: 4 -> 40\n");
  const ProgramResult csv =
      RunProgram(kProgram, Args(service, {"--diff", "1", "2", "-f", "csv"}));
  // The CSV starts with a UTF-8 byte order mark and ends rows in CR LF. An empty field is a rank
  // or number absent from that run.
  EXPECT_EQ(csv.out,
            "\xEF\xBB\xBF"
            "keyword,change,term,rank_a,rank_b,number_a,number_b\r\n"
            "k,appeared,comes,,4,,5\r\n"
            "k,vanished,goes,2,,2,\r\n"
            "k,moved,moves,3,1,3,3\r\n"
            "k,moved,stays,1,2,1,1\r\n"
            "k,moved,renumbered,4,3,4,40\r\n"
            "k,number,renumbered,4,3,4,40\r\n");
  // The runs are listed, newest first; a run replays without a request.
  const std::size_t asked = service.Asked().size();
  const ProgramResult runs = RunProgram(kProgram, Args(service, {"--runs"}));
  EXPECT_EQ(runs.exitStatus, 0);
  // Run 2's line precedes run 1's.
  EXPECT_LT(runs.out.find("\n  2 "), runs.out.find("\n  1 "));
  const ProgramResult replay =
      RunProgram(kProgram, Args(service, {"--replay", "1"}));
  // Run 1's terms are read back from the history in reply order, with no request sent.
  EXPECT_EQ(replay.out, "stays\ngoes\nmoves\nrenumbered\n");
  EXPECT_EQ(service.Asked().size(), asked);
}

// Two processes each write 40 lookups into the same history at once. All 80 rows must land, and
// the file must pass its integrity check.
TEST_F(FinderCliHistory, TwoRunsAtOnceShareTheFile) {
  FakeService service({});
  std::vector<std::string> first = {"-q"}, second = {"-q"};
  for (int i = 0; i < 40; ++i) {
    first.push_back("a" + std::to_string(i));
    second.push_back("b" + std::to_string(i));
  }
  ChildProcess one(kProgram, Args(service, first));
  ChildProcess two(kProgram, Args(service, second));
  const ProgramResult a = one.Wait(), b = two.Wait();
  EXPECT_EQ(a.exitStatus, 0) << a.err;
  EXPECT_EQ(b.exitStatus, 0) << b.err;
  EXPECT_EQ(Query("SELECT COUNT(*) FROM lookups"), "80");
  EXPECT_EQ(Query("PRAGMA integrity_check"), "ok");
}

// A file that is not a history is refused with status 2 and left byte for byte as it was, before
// any request is sent.
TEST_F(FinderCliHistory, ANewerOrForeignFileIsRefusedUntouched) {
  FakeService service({});
  const std::filesystem::path notes = scratch_.path() / "notes.txt";
  std::ofstream(notes, std::ios::binary) << "my notes\n";
  const ProgramResult run = RunProgram(
      kProgram,
      {"--history", notes.string(), "--service", service.Origin(), "k"});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.err.find("is not a finder-cli history"), std::string::npos)
      << run.err;
  EXPECT_EQ(ReadFile(notes), "my notes\n");
  EXPECT_TRUE(service.Asked().empty());
}

}  // namespace
