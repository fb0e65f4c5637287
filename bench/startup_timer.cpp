// startup_timer RUNS PROGRAM...: starts each PROGRAM in turn, RUNS times over,
// and measures the time from just before its exec to the moment the X server
// maps its first top-level window (MapNotify on the root window, for a
// window whose _NET_WM_PID is the child). Needs an X display (DISPLAY) on
// which nothing else maps windows meanwhile. Prints each program's median
// and range in milliseconds, and each later program's median as a multiple
// of the first one's; beside it the processor time that the program's
// threads had used by then, which a busy machine disturbs far less. Exits
// non-zero when a program did not map a window within 10 seconds.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// After the standard headers: Xlib defines macros such as None and Bool.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

long WindowPid(Display* display, Window window) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL,
                         &type, &format, &items, &after, &data) == Success &&
      data != nullptr) {
    if (format == 32 && items == 1) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

// Milliseconds that the threads of `pid` have run on a processor so far.
double ProcessorMs(pid_t pid) {
  double ns = 0;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    double onCpu = 0;
    if (std::ifstream(task.path() / "schedstat") >> onCpu) ns += onCpu;
  }
  return ns / 1e6;
}

struct Times {
  double wall = -1;  // exec to mapped
  double processor = -1;
};

// From exec to the child's first mapped top-level window; a negative wall
// time when none came within 10 seconds.
Times TimeToMap(Display* display, const std::string& program) {
  while (XPending(display) > 0) {  // what earlier runs left
    XEvent stale;
    XNextEvent(display, &stale);
  }
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    // As the tests start the program: no session bus, no accessibility bus.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Times times;
  const Clock::time_point deadline = start + std::chrono::seconds(10);
  while (times.wall < 0 && Clock::now() < deadline) {
    if (XPending(display) == 0) {
      usleep(200);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && !event.xmap.override_redirect &&
        WindowPid(display, event.xmap.window) == child) {
      times.wall =
          std::chrono::duration<double, std::milli>(Clock::now() - start)
              .count();
      times.processor = ProcessorMs(child);
    }
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  return times;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_timer RUNS PROGRAM...\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const std::unique_ptr<Display, int (*)(Display*)> display(
      XOpenDisplay(nullptr), &XCloseDisplay);
  if (!display) {
    std::fprintf(stderr, "startup_timer needs an X display (DISPLAY)\n");
    return 2;
  }
  XSelectInput(display.get(), DefaultRootWindow(display.get()),
               SubstructureNotifyMask);
  const std::vector<std::string> programs(argv + 2, argv + argc);
  std::vector<std::vector<double>> times(programs.size());
  std::vector<std::vector<double>> processor(programs.size());
  // Turn about, so that a busy moment of the machine falls on all alike.
  for (int run = 0; run < runs; ++run) {
    for (std::size_t p = 0; p < programs.size(); ++p) {
      const Times t = TimeToMap(display.get(), programs[p]);
      if (t.wall < 0) {
        std::fprintf(stderr, "%s mapped no window\n", programs[p].c_str());
        return 1;
      }
      times[p].push_back(t.wall);
      processor[p].push_back(t.processor);
    }
  }
  const double reference = Median(times[0]);
  const double processorReference = Median(processor[0]);
  for (std::size_t p = 0; p < programs.size(); ++p) {
    const auto [low, high] =
        std::minmax_element(times[p].begin(), times[p].end());
    std::printf("%s\n  exec to mapped: median %6.1f ms (%.1f to %.1f, %d runs)",
                programs[p].c_str(), Median(times[p]), *low, *high, runs);
    if (p > 0) std::printf("  %.2fx", Median(times[p]) / reference);
    std::printf("\n  processor time: median %6.1f ms", Median(processor[p]));
    if (p > 0) {
      std::printf("                       %.2fx",
                  Median(processor[p]) / processorReference);
    }
    std::printf("\n");
  }
  return 0;
}
