// The replacement contract on the platform the tests run on (Linux, or
// Windows under Wine): the file holds the new bytes whole or stays as it was,
// and no new file is left beside it.
#include "files/replace_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "text/text.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ReplaceFileTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    dir_ = fs::temp_directory_path() /
           ("finder-replace-" + std::to_string(now.count()));
    ASSERT_TRUE(fs::create_directory(dir_));
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The names in the folder, so that a stray new file shows.
  [[nodiscard]] std::string Listing() const {
    std::string names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names += entry.path().filename().string() + ";";
    }
    return names;
  }
  fs::path dir_;
};

TEST_F(ReplaceFileTest, WritesNewAndReplacesOldFilesWhole) {
  const fs::path file = dir_ / "out.txt";
  // Zero bytes and CR LF go through untouched.
  const std::string first("a\0b\r\n", 5);
  ASSERT_TRUE(ReplaceFileAt(file, ToBytes(first)));
  EXPECT_EQ(ReadAll(file), first);

  ASSERT_TRUE(ReplaceFileAt(file, ToBytes("shorter")));
  EXPECT_EQ(ReadAll(file), "shorter");
  ASSERT_TRUE(ReplaceFileAt(file, ToBytes("")));
  EXPECT_EQ(ReadAll(file), "");
  EXPECT_EQ(Listing(), "out.txt;");
}

TEST_F(ReplaceFileTest, RefusesWhatCannotBeReplacedAndLeavesNoNewFile) {
  fs::create_directory(dir_ / "folder");
  WriteAll(dir_ / "folder" / "inside", "kept");
  EXPECT_FALSE(ReplaceFileAt(dir_ / "folder", ToBytes("new")));
  EXPECT_EQ(ReadAll(dir_ / "folder" / "inside"), "kept");
  EXPECT_FALSE(ReplaceFileAt(dir_ / "missing" / "out.txt", ToBytes("new")));
  EXPECT_EQ(Listing(), "folder;");
}

TEST_F(ReplaceFileTest, ReadOnlyFileIsRefusedAndKept) {
  const fs::path file = dir_ / "locked.txt";
  WriteAll(file, "old");
  // On Windows the read-only attribute.
  fs::permissions(
      file,
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
      fs::perm_options::remove);
  const bool writable = std::ofstream(file, std::ios::app).is_open();
  if (!writable) {
    EXPECT_FALSE(ReplaceFileAt(file, ToBytes("new")));
    EXPECT_EQ(ReadAll(file), "old");
    EXPECT_EQ(Listing(), "locked.txt;");
  }
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
  if (writable) GTEST_SKIP() << "this user may write read-only files (root)";
}

TEST_F(ReplaceFileTest, GbkNamesBecomeThePlatformsOwnNames) {
  // 导出.txt in GBK; the file appears under its Unicode name. The folder's
  // name is ASCII, the same in GBK.
  const Text name = dir_.string() +
                    static_cast<char>(fs::path::preferred_separator) +
                    "\xB5\xBC\xB3\xF6.txt";
  const fs::path expected = dir_ / PathFromUtf8("导出.txt");
  ASSERT_TRUE(ReplaceFileContents(name, ToBytes("abc")));
  EXPECT_EQ(ReadAll(expected), "abc");
}

}  // namespace
