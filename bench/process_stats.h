// What a benchmark watches of its own process: resident memory and open
// file descriptors (Linux /proc), and an HTTPS server in a child process so
// that the server's own bookkeeping stays out of those figures.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/https_server.h"
#include "testing/test_certificates.h"

// Under AddressSanitizer, whose quarantine holds freed memory, resident
// memory says nothing about leaks: the benchmarks do not judge it there.
#if defined(__SANITIZE_ADDRESS__)
#define FINDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FINDER_ASAN 1
#endif
#endif

inline long ResidentKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The iterator's own descriptor is counted every time, so it cancels out.
inline long OpenDescriptors() {
  long count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// A TestServer with the test certificate for 127.0.0.1, run in a child
// process until this object ends. Port() is 0 when it did not start.
class ForkedServer {
 public:
  explicit ForkedServer(RequestHandler handler) {
    (void)SharedTestCertificates();  // made before the fork, removed at exit
    int toServer[2], fromServer[2];
    if (pipe(toServer) != 0 || pipe(fromServer) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(toServer[1]);
      close(fromServer[0]);
      {
        TestServer server(std::move(handler),
                          {.tls = &SharedTestCertificates().loopback});
        const int port = server.Port();
        if (write(fromServer[1], &port, sizeof port) != sizeof port) _exit(2);
        char ignored;
        while (read(toServer[0], &ignored, 1) > 0) {
        }
      }
      _exit(0);
    }
    close(toServer[0]);
    close(fromServer[1]);
    commands_ = toServer[1];
    if (child_ < 0 ||
        read(fromServer[0], &port_, sizeof port_) != sizeof port_) {
      port_ = 0;
    }
    close(fromServer[0]);
  }
  ~ForkedServer() {
    close(commands_);  // the child stops when its end reads nothing more
    if (child_ > 0) waitpid(child_, nullptr, 0);
  }
  ForkedServer(const ForkedServer&) = delete;
  ForkedServer& operator=(const ForkedServer&) = delete;

  [[nodiscard]] int Port() const { return port_; }
  [[nodiscard]] std::string Origin() const {
    return "https://127.0.0.1:" + std::to_string(port_);
  }

 private:
  pid_t child_ = -1;
  int commands_ = -1;
  int port_ = 0;
};
