// Drives the built program as a person would, under the X display named by
// DISPLAY: xdotool moves the mouse and types, the real GTK save dialog takes
// the file name, and the window is closed through the window-manager protocol.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/desktop.h"
#include "testing/scratch.h"

namespace {

namespace fs = std::filesystem;

class FinderProgram : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
      GTEST_SKIP() << "no X display: set DISPLAY (./test starts Xvfb)";
    }
    const char* program = std::getenv("FINDER_EXECUTABLE");
    ASSERT_NE(program, nullptr) << "FINDER_EXECUTABLE names the program";
    ASSERT_FALSE(scratch_.path().empty());
    pid_ = desktop::StartProgram(program);
    ASSERT_GT(pid_, 0);
  }
  void TearDown() override { desktop::StopProgram(pid_); }

  // Closes the message box that ends an export; false when none came.
  bool DismissMessage(const std::string& window) {
    const std::string box = desktop::FindOtherWindow(pid_, window, "信息：");
    if (box.empty()) return false;
    desktop::Focus(box);
    desktop::Key("Return");
    return true;
  }

  pid_t pid_ = -1;
  ScratchDirectory scratch_{"finder-blackbox"};
};

TEST_F(FinderProgram, ExportsWhatWasTypedThroughTheSaveDialog) {
  const std::string window = desktop::FindWindowOf(pid_);
  ASSERT_FALSE(window.empty()) << "the window did not appear";

  const desktop::Geometry g = desktop::WindowGeometry(window);
  const desktop::Geometry screen = desktop::ScreenGeometry();
  // Without a window manager there is no frame: the outer size is all client.
  EXPECT_EQ(g.width, 380);
  EXPECT_EQ(g.height, 457);
  EXPECT_EQ(g.x, (screen.width - 380) / 2);
  EXPECT_EQ(g.y, (screen.height - 457) / 2);

  // Into the result box (16, 48, 288 x 376): two lines.
  desktop::Focus(window);
  desktop::ClickAt(g.x + 160, g.y + 236);
  desktop::Type("abc");
  desktop::Key("Return");
  desktop::Type("abd");

  // The export button (320, 136, 24 x 176), then the save dialog.
  desktop::ClickAt(g.x + 332, g.y + 224);
  const fs::path chosen = scratch_.path() / "out";
  ASSERT_TRUE(desktop::SaveAs(pid_, window, "另存为", chosen.string()))
      << "the save dialog did not appear";

  ASSERT_TRUE(DismissMessage(window)) << "no message box after the export";

  EXPECT_EQ(ReadFile(scratch_.path() / "out.txt"), "abc\r\nabd");

  ASSERT_TRUE(desktop::SendDeleteWindow(window));
  EXPECT_EQ(desktop::WaitForExit(pid_), 0);
  pid_ = -1;
}

// A later dialog offers the path confirmed last exactly as it was, even in a
// folder whose name holds ".txt": confirming it writes that file again,
// after the dialog asked before replacing it.
TEST_F(FinderProgram, LaterSaveDialogOffersTheConfirmedPath) {
  const std::string window = desktop::FindWindowOf(pid_);
  ASSERT_FALSE(window.empty()) << "the window did not appear";
  const desktop::Geometry g = desktop::WindowGeometry(window);
  const fs::path folder = scratch_.path() / "my.txt.files";
  fs::create_directory(folder);

  desktop::Focus(window);
  desktop::ClickAt(g.x + 160, g.y + 236);  // the result box
  desktop::Type("first");
  desktop::ClickAt(g.x + 332, g.y + 224);  // 导出结果
  ASSERT_TRUE(
      desktop::SaveAs(pid_, window, "另存为", (folder / "list").string()));
  ASSERT_TRUE(DismissMessage(window));
  EXPECT_EQ(ReadFile(folder / "list"), "first");

  desktop::ClickAt(g.x + 160, g.y + 236);
  desktop::Key("ctrl+a");
  desktop::Type("second");
  desktop::ClickAt(g.x + 332, g.y + 224);
  bool asked = false;
  ASSERT_TRUE(desktop::SaveOfferedName(pid_, window, "另存为", asked));
  EXPECT_TRUE(asked) << "the dialog offered a name that does not exist yet";
  ASSERT_TRUE(DismissMessage(window));
  EXPECT_EQ(ReadFile(folder / "list"), "second");
  EXPECT_FALSE(fs::exists(folder / "list.txt"));
}

}  // namespace
