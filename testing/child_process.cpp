/*
 * Runs a program as a child with its three standard streams on pipes, feeds it input from a
 * detached writer thread, and collects its output and exit status. Wait drains both output pipes
 * to end of file, then reaps the child and sets pid_ and both descriptors to -1, so the destructor
 * has nothing left to kill or close. If a ChildProcess is destroyed without Wait, its child is
 * killed and reaped.
 */
#include "testing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Prints the errno text for `what` and aborts, since a test cannot go on without its pipes or
// child.
void Check(bool ok, const char* what) {
  if (ok) return;
  std::perror(what);
  std::abort();
}

void WriteAllAndClose(int fd, std::string input) {
  std::size_t done = 0;
  while (done < input.size()) {
    const ssize_t n = write(fd, input.data() + done, input.size() - done);
    if (n <= 0) break;  // the child stopped reading: nothing more to give
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program,
                           const std::vector<std::string>& arguments,
                           const std::string& input) {
  int in[2], out[2], err[2];
  // O_CLOEXEC keeps these pipe ends out of the executed program. The dup2 copies below lack that
  // flag, so only descriptors 0, 1 and 2 stay open in it.
  Check(pipe2(in, O_CLOEXEC) == 0 && pipe2(out, O_CLOEXEC) == 0 &&
            pipe2(err, O_CLOEXEC) == 0,
        "pipe");
  pid_ = fork();
  Check(pid_ >= 0, "fork");
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) {
      argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv failed. Wait then reports 127, and _exit skips the test program's
    // exit handlers.
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  out_ = out[0];
  err_ = err[0];
  // A writer thread, so that a child that writes before it reads cannot
  // deadlock against us. SIGPIPE is ignored for the write.
  signal(SIGPIPE, SIG_IGN);
  std::thread(WriteAllAndClose, in[1], input).detach();
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

void ChildProcess::Signal(int signalNumber) {
  if (pid_ > 0) kill(pid_, signalNumber);
}

ProgramResult ChildProcess::Wait() {
  ProgramResult result;
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    // A failed poll, such as one interrupted by a signal, is simply tried again.
    if (poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        // poll ignores a negative descriptor, so a stream that has ended is skipped from then on.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  close(out_);
  close(err_);
  out_ = err_ = -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  // A child ended by SIGKILL (9) reports 137; any other kind of status gives -1.
  result.exitStatus = WIFEXITED(status)     ? WEXITSTATUS(status)
                      : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                            : -1;
  return result;
}

ProgramResult RunProgram(const std::string& program,
                         const std::vector<std::string>& arguments,
                         const std::string& input) {
  ChildProcess child(program, arguments, input);
  return child.Wait();
}
