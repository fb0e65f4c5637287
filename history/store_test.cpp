/*
 * Checks the history store against a scratch SQLite file. Lookups and runs recorded through one
 * store come back field by field, and a later run can point at an earlier answer instead of
 * copying it. FreshAnswer picks the newest answer of an origin within a time bound. Files that are
 * not this store's are refused with their bytes unchanged, and two stores open on one file each
 * see the other's writes. Every test opens the file through OpenNew, which fails the test when
 * Open reports a problem but still returns whatever store it got.
 */
#include "history/store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "history/schema.h"
#include "testing/scratch.h"

namespace {

// Builds a lookup answered with status 200 whose query is also its keyword; an empty term list
// gives outcome kNone instead of kTerms.
StoredLookup Answered(std::string query, std::vector<Suggestion> terms,
                      std::int64_t time) {
  StoredLookup lookup;
  lookup.query = query;
  lookup.keyword = query;
  lookup.result.outcome = terms.empty() ? Outcome::kNone : Outcome::kTerms;
  lookup.result.status = 200;
  lookup.result.suggestions = std::move(terms);
  lookup.time = time;
  return lookup;
}

class HistoryStoreTest : public testing::Test {
 protected:
  // A reported problem fails the test with Open's message, yet the store from the Opening is still
  // returned, so it may be null.
  std::unique_ptr<HistoryStore> OpenNew() {
    HistoryStore::Opening opening = HistoryStore::Open(file_);
    EXPECT_EQ(opening.problem, HistoryProblem::kNone) << opening.message;
    return std::move(opening.store);
  }

  ScratchDirectory scratch_;
  // The file does not exist beforehand, so the first OpenNew creates the store, and a second
  // OpenNew in the same test opens that same file.
  std::filesystem::path file_ = scratch_.path() / "history.sqlite3";
};

TEST_F(HistoryStoreTest, LookupsComeBackAsRecordedWithTermsAndTags) {
  auto store = OpenNew();
  ASSERT_TRUE(store);
  // The first argument is the job: 0 here, while the later run passes this run's id, and Runs then
  // reports that id as the later run's job.
  const std::int64_t run =
      store->BeginRun(0, 1000, {"k", "\xE4\xB8\xAD"}, "{}", "https://o");
  ASSERT_NE(run, 0);
  StoredLookup first = Answered(
      "k", {{"a", "12", {{"red", false, 1}, {"big", true, 2}}}, {"b", ""}},
      1001);
  StoredLookup failed;
  failed.query = "k x";
  failed.keyword = "k";
  failed.parent = "k";
  failed.depth = 1;
  failed.result = {
      .outcome = Outcome::kHttpError, .status = 503, .error = "HTTP 503"};
  failed.attempts = 3;
  failed.time = 1002;
  ASSERT_TRUE(store->RecordLookup(run, 1, first));
  ASSERT_TRUE(store->RecordLookup(run, 2, failed));
  ASSERT_TRUE(store->EndRun(run, 1003, "budget"));

  // A later run of the same job reuses the first answer without copying it.
  const std::int64_t later =
      store->BeginRun(run, 2000, {"k"}, "{}", "https://o");
  // Only the answered lookup comes back; the kHttpError one is left out, so the list has exactly
  // one entry.
  const std::vector<StoredLookup> answers = store->JobAnswers(run);
  ASSERT_EQ(answers.size(), 1u);
  StoredLookup reused = answers[0];
  // Setting source to the earlier row is what marks a reuse, and its terms and tags are read back
  // through that row, as the two tags of again[0] show.
  reused.source = answers[0].id;
  ASSERT_TRUE(store->RecordLookup(later, 1, reused));

  const std::vector<StoredLookup> lookups = store->LookupsOfRun(run);
  ASSERT_EQ(lookups.size(), 2u);
  EXPECT_EQ(lookups[0].result.suggestions.size(), 2u);
  EXPECT_EQ(lookups[0].result.suggestions[0].tags,
            (std::vector<Tag>{{"red", false, 1}, {"big", true, 2}}));
  EXPECT_EQ(lookups[0].result.suggestions[1].number, "");
  EXPECT_EQ(lookups[1].parent, "k");
  EXPECT_EQ(lookups[1].result.status, 503);
  EXPECT_EQ(lookups[1].result.error, "HTTP 503");
  EXPECT_EQ(lookups[1].attempts, 3);
  const std::vector<StoredLookup> again = store->LookupsOfRun(later);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].source, lookups[0].id);
  EXPECT_EQ(again[0].result.suggestions[0].tags.size(), 2u);

  // The older run's counts cover only its own two lookups: terms a and b give uniqueTerms 2, and
  // byOutcome, indexed by the outcome's integer value, holds one kTerms and one kHttpError.
  const std::vector<RunSummary> runs = store->Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].id, later);  // newest first
  EXPECT_EQ(runs[0].job, run);
  EXPECT_EQ(runs[0].end, "");
  EXPECT_EQ(runs[1].keywords, (std::vector<std::string>{"k", "\xE4\xB8\xAD"}));
  EXPECT_EQ(runs[1].end, "budget");
  EXPECT_EQ(runs[1].lookups, 2);
  EXPECT_EQ(runs[1].uniqueTerms, 2);
  EXPECT_EQ(runs[1].byOutcome[static_cast<int>(Outcome::kTerms)], 1);
  EXPECT_EQ(runs[1].byOutcome[static_cast<int>(Outcome::kHttpError)], 1);
}

TEST_F(HistoryStoreTest, FreshAnswersAreTheServicesOwnWithinTheAge) {
  auto store = OpenNew();
  const std::int64_t run = store->BeginRun(0, 100, {"k"}, "{}", "https://o");
  ASSERT_TRUE(store->RecordLookup(run, 1, Answered("k", {{"old", "1"}}, 100)));
  ASSERT_TRUE(store->RecordLookup(run, 2, Answered("k", {{"new", "1"}}, 200)));
  StoredLookup reused = Answered("k", {}, 900);  // a reuse is not an answer
  reused.source = 1;
  ASSERT_TRUE(store->RecordLookup(run, 3, reused));
  const std::int64_t other = store->BeginRun(0, 100, {"k"}, "{}", "https://b");
  ASSERT_TRUE(store->RecordLookup(other, 1, Answered("k", {{"b", "1"}}, 300)));

  // With bound 150, the answer at 200 is recent enough and wins over the one at 100, the reuse at
  // 900 is not an answer, and the other origin's answer at 300 is ignored; with bound 201, none
  // qualifies.
  const auto fresh = store->FreshAnswer("k", "https://o", 150);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->result.suggestions[0].term, "new");
  EXPECT_FALSE(store->FreshAnswer("k", "https://o", 201));
  // A query never recorded finds nothing, even with bound 0.
  EXPECT_FALSE(store->FreshAnswer("other", "https://o", 0));
}

TEST_F(HistoryStoreTest, OtherFilesAreRefusedAndLeftUntouched) {
  const auto write = [](const std::filesystem::path& path,
                        const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  };
  // Builds a real SQLite file from `setup`, so each refusal rests on the file's contents rather
  // than on SQLite being unable to read it.
  const auto sqliteFile = [](const std::filesystem::path& path,
                             const std::string& setup) {
    sqlite3* raw = nullptr;
    sqlite3_open(path.string().c_str(), &raw);
    const SqliteDb db(raw);
    ASSERT_TRUE(Execute(db.get(), setup));
  };
  const std::filesystem::path text = scratch_.path() / "notes.txt";
  write(text, "not a database\n");
  const std::filesystem::path foreign = scratch_.path() / "foreign.db";
  sqliteFile(foreign, "CREATE TABLE t (x); INSERT INTO t VALUES (1);");
  const std::filesystem::path newer = scratch_.path() / "newer.sqlite3";
  // Carries this store's application id but a schema version one past the supported one, so it
  // must be refused as newer rather than as foreign.
  sqliteFile(newer, "PRAGMA application_id = " +
                        std::to_string(kHistoryApplicationId) +
                        "; PRAGMA user_version = " +
                        std::to_string(kHistorySchemaVersion + 1) +
                        "; CREATE TABLE future (x);");
  const struct {
    std::filesystem::path path;
    HistoryProblem problem;
  } cases[] = {
      {text, HistoryProblem::kNotHistory},
      {foreign, HistoryProblem::kNotHistory},
      {newer, HistoryProblem::kNewerVersion},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    // The bytes must match before and after Open, so Open may write nothing to a file it refuses.
    const std::string before = ReadFile(c.path);
    const HistoryStore::Opening opening = HistoryStore::Open(c.path);
    EXPECT_FALSE(opening.store);
    EXPECT_EQ(opening.problem, c.problem);
    EXPECT_NE(opening.message.find(c.path.filename().string()),
              std::string::npos);
    EXPECT_EQ(ReadFile(c.path), before);
  }
  // Only the three prepared files remain: a refused Open creates no history.sqlite3 and leaves no
  // other file beside them.
  EXPECT_EQ(scratch_.Names(), (std::vector<std::string>{
                                  "foreign.db", "newer.sqlite3", "notes.txt"}));
}

TEST_F(HistoryStoreTest, TwoConnectionsRecordInTurn) {
  auto one = OpenNew();
  auto two = OpenNew();
  ASSERT_TRUE(one && two);
  const std::int64_t runOne = one->BeginRun(0, 1, {"a"}, "{}", "o");
  const std::int64_t runTwo = two->BeginRun(0, 1, {"b"}, "{}", "o");
  // Twenty alternating writes through two stores on one file must each succeed, and each store
  // then reads all twenty of the other's lookups.
  for (int i = 1; i <= 20; ++i) {
    ASSERT_TRUE(one->RecordLookup(runOne, i, Answered("a", {{"t", "1"}}, i)));
    ASSERT_TRUE(two->RecordLookup(runTwo, i, Answered("b", {{"t", "1"}}, i)));
  }
  EXPECT_EQ(one->LookupsOfRun(runTwo).size(), 20u);
  EXPECT_EQ(two->LookupsOfRun(runOne).size(), 20u);
}

}  // namespace
