/*
 * Drives the windows of a started program from a test. Most steps run xdotool through Shell and
 * parse its printed text; Xlib is used directly to read screen pixels and to send a close request.
 * Windows are named by the id text that xdotool prints, and lookups cover only the visible windows
 * of one process. The waiting helpers poll every 100 ms up to fixed limits. The save-dialog
 * helpers repeat their key presses with growing pauses, because a fresh dialog may miss them.
 */
#include "testing/desktop.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <thread>

// After the standard headers: Xlib defines macros such as None and Bool.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace desktop {

namespace {

using namespace std::chrono_literals;

// Wraps the text in single quotes for the shell. Each quote inside closes the quoting, adds an
// escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

// Reads the command's whole output until end of file. Its exit status is discarded, and pclose
// runs when the pointer goes out of scope.
std::string Shell(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"),
                                             &pclose);
  if (!pipe) return "";
  std::string out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
  return out;
}

std::string FindWindowOf(pid_t pid) {
  // --sync makes xdotool wait for a match, and timeout stops it after 20 seconds. Only the first
  // id line is kept, without its newline.
  std::istringstream lines(
      Shell("timeout 20 xdotool search --sync "
            "--onlyvisible --pid " +
            std::to_string(pid) + " 2>/dev/null"));
  std::string id;
  std::getline(lines, id);
  return id;
}

std::string FindOtherWindow(pid_t pid, const std::string& other,
                            const std::string& title, double seconds) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The list is read at least once, even when `seconds` is zero or less, and then every 100 ms
  // until the deadline.
  do {
    std::istringstream lines(Shell("xdotool search --onlyvisible --pid " +
                                   std::to_string(pid) + " 2>/dev/null"));
    for (std::string id; std::getline(lines, id);) {
      // getwindowname ends its output with a newline, so the title is compared with a newline
      // added.
      if (id != other && Shell("xdotool getwindowname " + id +
                               " 2>/dev/null") == title + "\n") {
        return id;
      }
    }
    std::this_thread::sleep_for(100ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return "";
}

Geometry WindowGeometry(const std::string& window) {
  Geometry g;
  const std::string out = Shell("xdotool getwindowgeometry " + window);
  const auto position = out.find("Position:");
  const auto size = out.find("Geometry:");
  // When either label is missing, all four fields keep their -1 defaults.
  if (position == std::string::npos || size == std::string::npos) return g;
  std::sscanf(out.c_str() + position, "Position: %d,%d", &g.x, &g.y);
  std::sscanf(out.c_str() + size, "Geometry: %dx%d", &g.width, &g.height);
  return g;
}

Geometry ScreenGeometry() {
  Geometry g;
  g.x = g.y = 0;
  std::sscanf(Shell("xdotool getdisplaygeometry").c_str(), "%d %d", &g.width,
              &g.height);
  return g;
}

std::vector<unsigned long> ScreenPixels(int x, int y, int width, int height) {
  std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr),
                                                      &XCloseDisplay);
  // A display that could not be opened, an empty rectangle or a failed XGetImage below all give an
  // empty vector.
  if (!display || width <= 0 || height <= 0) return {};
  // XDestroyImage is a macro: it has no address to hand to unique_ptr.
  struct ImageFree {
    void operator()(XImage* image) const { XDestroyImage(image); }
  };
  const std::unique_ptr<XImage, ImageFree> image(
      XGetImage(display.get(), DefaultRootWindow(display.get()), x, y,
                static_cast<unsigned>(width), static_cast<unsigned>(height),
                AllPlanes, ZPixmap));
  if (!image) return {};
  std::vector<unsigned long> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * height);
  // Filled row by row, so the pixel at (column, row) lands at row * width + column. In a rectangle
  // 3 wide, (2, 1) is pixel 5.
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      pixels.push_back(XGetPixel(image.get(), column, row));
    }
  }
  return pixels;
}

void ClickAt(int x, int y) {
  Shell("xdotool mousemove --sync " + std::to_string(x) + " " +
        std::to_string(y) + " click 1");
}

void Type(const std::string& text) {
  Shell("xdotool type --delay 30 " + Quoted(text));
}

void Key(const std::string& keys) { Shell("xdotool key " + keys); }

void Focus(const std::string& window) {
  Shell("xdotool windowfocus --sync " + window);
}

bool SendDeleteWindow(const std::string& window) {
  std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr),
                                                      &XCloseDisplay);
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  // stoul reads the id as decimal text and throws when it is not a number.
  event.xclient.window = std::stoul(window);
  event.xclient.message_type =
      XInternAtom(display.get(), "WM_PROTOCOLS", False);
  // Format 32 tells the server that the data are 32-bit items, which data.l carries.
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(display.get(), event.xclient.window, False,
                               NoEventMask, &event) != 0;
  XFlush(display.get());
  return sent;
}

pid_t StartProgram(const std::string& program) {
  const pid_t pid = fork();
  // The child keeps the test's environment and adds these two settings. It exits with 127 when
  // execl fails, and a failed fork returns -1 to the caller.
  if (pid == 0) {
    // The save dialog keeps its settings in memory, not in a session bus.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int WaitForExit(pid_t pid) {
  // 200 checks, 100 ms apart, make the 20 seconds. A death by signal gives -100 minus the signal
  // number, so SIGTERM (15) yields -115.
  for (int i = 0; i < 200; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : -100 - WTERMSIG(status);
    }
    std::this_thread::sleep_for(100ms);
  }
  return -1000;
}

void StopProgram(pid_t pid) {
  // With WNOHANG, waitpid returns 0 only while the child still runs. A child that has already
  // ended is reaped by this call instead.
  if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

bool SaveAs(pid_t pid, const std::string& mainWindow,
            const std::string& dialogTitle, const std::string& path) {
  const std::string dialog = FindOtherWindow(pid, mainWindow, dialogTitle);
  if (dialog.empty()) return false;
  // A dialog that is still settling may drop what is typed into it: type the
  // path again while the dialog stays open.
  for (int attempt = 0; attempt < 4; ++attempt) {
    Focus(dialog);
    std::this_thread::sleep_for(500ms * (attempt + 1));
    Key("ctrl+a");
    Type(path);
    Key("Return");
    for (int i = 0; i < 30; ++i) {
      if (!WindowShown(pid, dialog)) return true;
      std::this_thread::sleep_for(100ms);
    }
  }
  return false;
}

bool SaveOfferedName(pid_t pid, const std::string& mainWindow,
                     const std::string& dialogTitle, bool& asked) {
  asked = false;
  const std::string dialog = FindOtherWindow(pid, mainWindow, dialogTitle);
  if (dialog.empty()) return false;
  // As in SaveAs, a key pressed while the dialog settles may be lost: press
  // it again while the dialog stays open and asks nothing.
  for (int attempt = 0; attempt < 4; ++attempt) {
    Focus(dialog);
    std::this_thread::sleep_for(500ms * (attempt + 1));
    Key("Return");
    for (int i = 0; i < 30; ++i) {
      const std::vector<std::string> shown = ShownWindows(pid);
      const bool open =
          std::find(shown.begin(), shown.end(), dialog) != shown.end();
      if (!open) return true;
      // Any shown window other than the dialog and the main window counts as the question. After
      // it is answered, the dialog gets up to 5 seconds to close.
      for (const std::string& window : shown) {
        if (window == dialog || window == mainWindow) continue;
        // The question before replacing, over the open dialog: its default
        // answer replaces.
        asked = true;
        Focus(window);
        Key("Return");
        for (int j = 0; j < 50 && WindowShown(pid, dialog); ++j) {
          std::this_thread::sleep_for(100ms);
        }
        return !WindowShown(pid, dialog);
      }
      std::this_thread::sleep_for(100ms);
    }
  }
  return false;
}

std::vector<std::string> ShownWindows(pid_t pid) {
  std::istringstream lines(Shell("xdotool search --onlyvisible --pid " +
                                 std::to_string(pid) + " 2>/dev/null"));
  std::vector<std::string> windows;
  for (std::string id; std::getline(lines, id);) windows.push_back(id);
  return windows;
}

bool WindowShown(pid_t pid, const std::string& window) {
  const std::vector<std::string> shown = ShownWindows(pid);
  return std::find(shown.begin(), shown.end(), window) != shown.end();
}

}  // namespace desktop
