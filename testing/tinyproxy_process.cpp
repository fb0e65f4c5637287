/*
 * Runs a tinyproxy child process for tests on a loopback port kept reserved while it lives. The
 * constructor makes a directory with mkdtemp, reserves a port and writes a config there. It then
 * spawns tinyproxy in the foreground with its output going to a log file, polling for up to five
 * seconds until the port accepts or the child exits. running_ is set only when the port accepts.
 * The destructor stops the child (SIGTERM, then SIGKILL after three seconds), releases the
 * reservation and removes the directory.
 */
#include "testing/tinyproxy_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

// A loopback port reserved for tinyproxy: the socket is bound with
// SO_REUSEADDR but never listens, so that tinyproxy (which binds with
// SO_REUSEADDR too) may listen on the port while nothing else can take it.
// A port found free and closed again could be taken before tinyproxy binds
// it. Gives the socket, or -1, and the port.
int ReservePort(int& port) {
  // Zeroed first so that every failure leaves port 0.
  port = 0;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  sockaddr_in address = Loopback(0);
  socklen_t size = sizeof address;
  if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const sockaddr_in address = Loopback(port);
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address),
                          sizeof address) == 0;
  close(fd);
  return ok;
}

}  // namespace

TinyproxyProcess::TinyproxyProcess(const std::string& user,
                                   const std::string& password) {
  // mkdtemp replaces the XXXXXX in place, which std::string::data() allows since it gives a
  // writable buffer.
  std::string pattern =
      (std::filesystem::temp_directory_path() / "finder-proxy-XXXXXX").string();
  // Each early return leaves running_ unset, since only a successful probe sets it.
  if (mkdtemp(pattern.data()) == nullptr) return;
  directory_ = pattern;
  reservation_ = ReservePort(port_);
  if (reservation_ < 0) return;

  const std::string config = (directory_ / "tinyproxy.conf").string();
  {
    std::ofstream out(config);
    out << "Port " << port_ << "\n"
        << "Listen 127.0.0.1\n"
        << "Timeout 10\n"
        << "MaxClients 20\n"
        << "Allow 127.0.0.1\n"
        << "DisableViaHeader Yes\n"
        << "LogLevel Info\n";
    // Without a user the proxy asks for no authentication.
    if (!user.empty()) out << "BasicAuth " << user << " " << password << "\n";
  }
  const std::string log = (directory_ / "tinyproxy.log").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdout goes to the log and stderr is duplicated onto it, so both end up in one file.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // argv needs char* elements, so each argument lives in a mutable string until posix_spawnp
  // returns.
  std::string program = "tinyproxy";
  std::string foreground = "-d";
  std::string configFlag = "-c";
  std::string configPath = config;
  char* argv[] = {program.data(), foreground.data(), configFlag.data(),
                  configPath.data(), nullptr};
  // posix_spawnp searches PATH and returns an error number rather than setting errno.
  const int spawned =
      posix_spawnp(&pid_, "tinyproxy", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    // Setting -1 keeps the destructor from signalling a process that was never started.
    pid_ = -1;
    return;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Probing every 20 ms gives about 250 tries; if the deadline passes, pid_ stays set, so the
  // destructor still stops the child.
  while (std::chrono::steady_clock::now() < deadline) {
    if (Accepts(port_)) {
      running_ = true;
      return;
    }
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs; a return of pid_ means it exited and
    // has been reaped.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;  // exited: the log says why
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TinyproxyProcess::~TinyproxyProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // The loop ends once waitpid returns the child or fails.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // The reservation is closed only after the child is gone.
  if (reservation_ >= 0) close(reservation_);
  if (!directory_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}

std::string TinyproxyProcess::Address() const {
  return "127.0.0.1:" + std::to_string(port_);
}

std::string TinyproxyProcess::Log() const {
  // Can be read while the proxy runs; it gives empty text when there is no log.
  std::ifstream in(directory_ / "tinyproxy.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
