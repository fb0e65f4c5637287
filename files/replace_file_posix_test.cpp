// Where the file replacement writes a new file and where it writes in place,
// on POSIX systems: the cases that users, links and pipes make.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "files/replace_file.h"
#include "testing/scratch.h"

namespace {

namespace fs = std::filesystem;

// Root runs the permission cases as this ordinary user ("nobody").
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

const std::string kOld = "the old content, longer than the new";
const std::string kNew = "new\r\ncontent";
const std::string kLong(200, 'n');  // past the size limit of a failing write
constexpr rlim_t kSizeLimit = 100;

bool IsRoot() { return geteuid() == 0; }

void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Runs ReplaceFileAt in a child process as `uid` (the caller's own when it
// is not root), with writes past `sizeLimit` bytes failing as on a full disk
// when it is not 0. 1: written, 0: refused, anything else: the child failed.
int ReplaceAs(uid_t uid, const fs::path& path, const std::string& content,
              rlim_t sizeLimit) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (uid != geteuid() &&
        (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 ||
         setresuid(uid, uid, uid) != 0)) {
      _exit(2);
    }
    if (sizeLimit != 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{sizeLimit, sizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    }
    _exit(ReplaceFileAt(path, ToBytes(content)) ? 1 : 0);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

enum class Writer { kUser, kRoot };
enum class Outcome { kNewFile, kInPlace, kRefused };

struct Case {
  const char* name;
  Writer writer = Writer::kUser;
  bool folderWritable = true;
  bool exists = true;
  bool ownedByOther = false;  // root's file for the user, the user's for root
  bool otherGroup = false;    // a group that the writer does not have
  mode_t mode = 0640;
  bool secondLink = false;
  bool viaSymlink = false;
  bool attribute = false;  // an extended attribute on the file
  bool failingWrite = false;
  Outcome want = Outcome::kNewFile;
};

// The file at `folder`/file as the case describes it, made by root (or by
// the ordinary user who runs the test); the folder is locked last.
void Prepare(const Case& c, const fs::path& folder, uid_t user) {
  fs::create_directory(folder);
  const fs::path file = folder / "file";
  if (c.exists) {
    WriteFile(file, kOld);
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    if (IsRoot()) {
      const uid_t owner = (c.writer == Writer::kUser) != c.ownedByOther
                              ? user
                              : static_cast<uid_t>(0);
      const gid_t group = c.otherGroup == (owner == 0) ? kNoGroup : 0;
      ASSERT_EQ(chown(file.c_str(), owner, group), 0);
    }
    if (c.attribute) {
      ASSERT_EQ(setxattr(file.c_str(), "user.finder", "1", 1, 0), 0);
    }
    if (c.secondLink) fs::create_hard_link(file, folder / "second");
  }
  if (c.viaSymlink) fs::create_symlink("file", folder / "link");
  if (IsRoot()) {
    ASSERT_EQ(chown(folder.c_str(), c.folderWritable ? user : 0, 0), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  } else if (!c.folderWritable) {
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  }
}

TEST(ReplaceFileAt, NewFileWhereInvisibleInPlaceElsewhereOldBytesOnFailure) {
  const ScratchDirectory scratch("finder-replace");
  ASSERT_FALSE(scratch.path().empty());
  // The ordinary user must reach the case folders.
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const uid_t user = IsRoot() ? kNobody : geteuid();

  const Case cases[] = {
      {.name = "a new file", .exists = false},
      {.name = "the user's file in the user's folder"},
      {.name = "a symbolic link: its target is replaced", .viaSymlink = true},
      {.name = "a writable file in a folder the user may not write",
       .folderWritable = false,
       .want = Outcome::kInPlace},
      {.name = "a file with a second name",
       .secondLink = true,
       .want = Outcome::kInPlace},
      {.name = "another user's file, written by root",
       .writer = Writer::kRoot,
       .ownedByOther = true,
       .want = Outcome::kInPlace},
      {.name = "root's file that the user may write",
       .ownedByOther = true,
       .mode = 0666,
       .want = Outcome::kInPlace},
      {.name = "the user's file in a group the user lacks",
       .otherGroup = true,
       .want = Outcome::kInPlace},
      {.name = "root's own file in another group",
       .writer = Writer::kRoot,
       .otherGroup = true},
      {.name = "a file with an extended attribute",
       .attribute = true,
       .want = Outcome::kInPlace},
      {.name = "a write-protected file",
       .mode = 0444,
       .want = Outcome::kRefused},
      {.name = "a write-protected file in a folder the user may not write",
       .folderWritable = false,
       .mode = 0444,
       .want = Outcome::kRefused},
      {.name = "a new file in a folder the user may not write",
       .folderWritable = false,
       .exists = false,
       .want = Outcome::kRefused},
      {.name = "a failed write through a new file",
       .failingWrite = true,
       .want = Outcome::kRefused},
      {.name = "a failed write in place: the old bytes are put back",
       .secondLink = true,
       .failingWrite = true,
       .want = Outcome::kRefused},
      {.name = "a failed write in place, folder not writable",
       .folderWritable = false,
       .failingWrite = true,
       .want = Outcome::kRefused},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool needsRoot =
        c.writer == Writer::kRoot || c.ownedByOther || c.otherGroup;
    if (needsRoot && !IsRoot()) {
      std::printf("    skipped without root: %s\n", c.name);
      continue;
    }
    const fs::path folder =
        scratch.path() / ("case" + std::to_string(++number));
    const fs::path file = folder / "file";
    Prepare(c, folder, user);
    if (testing::Test::HasFatalFailure()) return;
    struct stat before {};
    if (c.exists) {
      ASSERT_EQ(stat(file.c_str(), &before), 0);
    }
    const std::set<std::string> names = NamesIn(folder);

    const std::string content = c.failingWrite ? kLong : kNew;
    const int result = ReplaceAs(c.writer == Writer::kRoot ? 0 : user,
                                 folder / (c.viaSymlink ? "link" : "file"),
                                 content, c.failingWrite ? kSizeLimit : 0);
    ASSERT_TRUE(result == 0 || result == 1) << "child status " << result;
    const bool written = c.want != Outcome::kRefused;
    EXPECT_EQ(result == 1, written);

    if (c.exists || written) {
      EXPECT_EQ(ReadFile(file), written ? content : kOld);
    } else {
      EXPECT_FALSE(fs::exists(file));
    }
    EXPECT_EQ(NamesIn(folder),
              written && !c.exists ? std::set<std::string>{"file"} : names)
        << "no new file is left behind";
    if (c.viaSymlink) {
      EXPECT_TRUE(fs::is_symlink(folder / "link"));
    }
    if (!c.exists) continue;
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino == before.st_ino, c.want != Outcome::kNewFile)
        << "replaced through a new file only where that is invisible";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    if (c.secondLink) {
      EXPECT_EQ(ReadFile(folder / "second"), ReadFile(file));
    }
    if (c.attribute) {
      char value[8] = {};
      EXPECT_EQ(getxattr(file.c_str(), "user.finder", value, sizeof value), 1);
    }
  }
  // Unlocked again, so that the scratch directory can be removed.
  for (const auto& entry : fs::directory_iterator(scratch.path())) {
    chmod(entry.path().c_str(), 0755);
  }
}

// A pipe (or a device) is written directly and stays what it was; a new
// file renamed over it would take its place for every program.
TEST(ReplaceFileAt, WritesAPipeDirectly) {
  const ScratchDirectory scratch("finder-replace");
  ASSERT_FALSE(scratch.path().empty());
  const fs::path pipe = scratch.path() / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A reader that is already there, so that opening it to write goes on.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(ReplaceFileAt(pipe, ToBytes(kNew)));
  char got[64] = {};
  EXPECT_EQ(read(reader, got, sizeof got), static_cast<ssize_t>(kNew.size()));
  close(reader);
  EXPECT_EQ(std::string(got), kNew);
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(NamesIn(scratch.path()), std::set<std::string>{"pipe"});
}

}  // namespace
