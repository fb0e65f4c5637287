/*
 * Tests the export through a real MainWindow. Click dispatches the button event, wxTEST_DIALOG
 * answers the file dialog and the message box, and results are checked as files in a scratch
 * directory. The cases cover a cancelled dialog, names with and without ".txt", the path
 * remembered between dialogs, writes failing under a file-size limit, and targets WriteBytesToFile
 * cannot write.
 */
#include "app/export.h"

#include <signal.h>
#include <sys/resource.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/toolkit.h"
#include "testing/scratch.h"
#include "testing/wx_expect.h"
#include "testing/wx_test.h"
#include "text/codepage.h"

namespace {

namespace fs = std::filesystem;

const Text kExported = "\xB5\xBC\xB3\xF6\xB3\xC9\xB9\xA6";     // 导出成功
const Text kNotExported = "\xB5\xBC\xB3\xF6\xCA\xA7\xB0\xDC";  // 导出失败

// Binary mode keeps CR LF as given; the temporary stream is flushed and closed at the end of the
// statement.
void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

class ExportTest : public WxTest {
 protected:
  // OnWindowCreated has to follow Create so that the dialog has its filter and directory before
  // the first click.
  void SetUp() override {
    WxTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_FALSE(scratch_.path().empty());
    window_ = new MainWindow;
    ASSERT_TRUE(window_->Create());
    OnWindowCreated(*window_);
  }
  // The event goes straight to 按钮2 instead of a simulated mouse click. OnExportClicked therefore
  // runs inside ProcessWindowEvent, within the wxTEST_DIALOG that answers its dialogs.
  void Click() {
    wxCommandEvent click(wxEVT_BUTTON, window_->按钮2->GetId());
    click.SetEventObject(window_->按钮2);
    window_->按钮2->ProcessWindowEvent(click);
  }
  ScratchDirectory scratch_{"finder-export"};
  MainWindow* window_ = nullptr;
};

TEST_F(ExportTest, CancelledDialogWritesNothing) {
  SetControlText(*window_->编辑框2, "abc");
  SeenFileDialog seen;
  wxTEST_DIALOG(Click(), ChooseFile::Cancel(&seen),
                ExpectMessage(kNotExported));
  // A cancelled dialog leaves fileName empty, so a later dialog has no remembered name.
  EXPECT_TRUE(window_->通用对话框1.fileName.empty());
  EXPECT_TRUE(scratch_.Names().empty());
  // The dialog as OnWindowCreated left it: a save dialog listing .txt files
  // in the program directory, accepting new names, asking before it
  // overwrites.
  EXPECT_EQ(seen.wildcard, "*.txt|*.txt");
  EXPECT_EQ(FromWxString(seen.directory), ProgramDirectory());
  EXPECT_TRUE(seen.style & wxFD_SAVE);
  EXPECT_TRUE(seen.style & wxFD_OVERWRITE_PROMPT);
  EXPECT_FALSE(seen.style & wxFD_FILE_MUST_EXIST);
}

TEST_F(ExportTest, ConfirmedNameGetsTheBoxBytes) {
  const struct {
    std::string chosen;   // relative to the scratch directory
    std::string written;  // the file that must appear
    Text box;
    std::string old;  // what was there before, if anything
  } cases[] = {
      {"list", "list.txt", "abc\r\nabd\r\n", ""},
      {"same.txt", "same.txt", "abc\r\nabd\r\n", ""},
      {"upper.TXT", "upper.TXT.txt", "x", ""},  // case-sensitive
      {"my.txt.files/list", "my.txt.files/list", "\xD6\xD0", ""},
      {"empty", "empty.txt", "", ""},
      {"old.txt", "old.txt", "\xCE\xDE\xCA\xFD\xBE\xDD",  // 无数据
       "a longer text that was there before"},
  };
  // The folder has to exist before a path inside it is confirmed. Its name holds ".txt", so
  // FindText matches in the directory part and no suffix is added.
  fs::create_directory(scratch_.path() / "my.txt.files");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    // Only the old.txt case writes a file first, longer than the new content, to show that the
    // file is replaced and not overwritten from its start.
    if (!c.old.empty()) WriteFile(scratch_.path() / c.written, c.old);
    SetControlText(*window_->编辑框2, c.box);
    const fs::path chosen = scratch_.path() / c.chosen;
    wxTEST_DIALOG(Click(), ChooseFile(chosen.string()),
                  ExpectMessage(kExported));
    // The file must equal the box byte for byte: CR LF stays as it is, and the empty case gives an
    // empty file.
    EXPECT_EQ(ReadFile(scratch_.path() / c.written), c.box);
    // The dialog keeps the confirmed path, without the added ".txt".
    EXPECT_EQ(AnsiToUtf8(window_->通用对话框1.fileName), chosen.string());
  }
  // upper.TXT itself is absent: ".TXT" does not match ".txt", so only upper.TXT.txt was written.
  EXPECT_EQ(scratch_.Names(),
            (std::vector<std::string>{"empty.txt", "list.txt", "my.txt.files",
                                      "my.txt.files/list", "old.txt",
                                      "same.txt", "upper.TXT.txt"}));
}

// The first name lacks ".txt"; the cancelled second dialog sees the bare name "first", not
// "first.txt".
TEST_F(ExportTest, SecondDialogOpensWithThePathConfirmedInTheFirst) {
  const fs::path first = scratch_.path() / "first";
  SeenFileDialog seen;
  wxTEST_DIALOG(Click(), ChooseFile(first.string()), ExpectMessage(kExported));
  wxTEST_DIALOG(Click(), ChooseFile::Cancel(&seen),
                ExpectMessage(kNotExported));
  EXPECT_EQ(seen.directory.utf8_string(), scratch_.path().string());
  EXPECT_EQ(seen.fileName, "first");
}

// Writes into the new file fail once it reaches `bytes`, as on a full disk.
class FileSizeLimit {
 public:
  // Only the soft limit is lowered. SIGXFSZ is ignored so that a write past the limit fails with
  // an error instead of ending the process.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The saved limit and handler come back when the object leaves scope, so the limit covers one
  // export only.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t oldHandler_;
};

// Whether the file is replaced through a new one or rewritten in place (a
// second name makes it so), a failed write says so and keeps the old bytes.
TEST_F(ExportTest, FailedWriteIsReportedAndKeepsTheOldFile) {
  // Each pass uses its own folder, so the listing at the end sees only that pass's files.
  for (const bool secondName : {false, true}) {
    SCOPED_TRACE(secondName ? "written in place" : "through a new file");
    const fs::path folder =
        scratch_.path() / (secondName ? "linked" : "single");
    fs::create_directory(folder);
    const fs::path target = folder / "kept.txt";
    WriteFile(target, "old");
    if (secondName) fs::create_hard_link(target, folder / "second.txt");
    SetControlText(*window_->编辑框2, "a text longer than the limit");
    {
      // Four bytes let the existing three-byte "old" stand but stop the 28-byte text. The block
      // ends the limit before the checks read the file.
      const FileSizeLimit limit(4);
      wxTEST_DIALOG(Click(), ChooseFile(target.string()),
                    ExpectMessage(kNotExported));
    }
    EXPECT_EQ(ReadFile(target), "old");
    const std::vector<std::string> names =
        secondName ? std::vector<std::string>{"kept.txt", "second.txt"}
                   : std::vector<std::string>{"kept.txt"};
    std::vector<std::string> left;
    // The folder is listed directly, so any file left over by a failed write would show up as an
    // extra name.
    for (const auto& entry : fs::directory_iterator(folder)) {
      left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, names) << "no partial file left behind";
  }
}

// The dialog is not used here, so no ".txt" is appended and the directory named a-directory.txt is
// the target as it stands.
TEST_F(ExportTest, UnwritableTargetsGiveFalse) {
  const fs::path directory = scratch_.path() / "a-directory.txt";
  fs::create_directory(directory);
  const struct {
    const char* name;
    Text path;
  } cases[] = {
      {"empty name", ""},
      {"missing directory", (scratch_.path() / "none" / "x.txt").string()},
      {"a directory", directory.string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(WriteBytesToFile(c.path, ToBytes("abc")));
  }
  // The directory survives and nothing new appeared beside it, so none of the failed writes
  // created a file.
  EXPECT_TRUE(fs::is_directory(directory));
  EXPECT_EQ(scratch_.Names(), std::vector<std::string>{"a-directory.txt"});
}

}  // namespace
