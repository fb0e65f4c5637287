// Running a built program from a test: arguments, bytes on its standard
// input, and what it wrote to standard output and error, with its exit
// status. POSIX only. Setup failures abort the test program.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ProgramResult {
  int exitStatus = -1;  // 128 + signal number when a signal ended it
  std::string out;
  std::string err;
};

class ChildProcess {
 public:
  // Starts `program` with `arguments`; `input` is written to its standard
  // input, which is then closed.
  ChildProcess(const std::string& program,
               const std::vector<std::string>& arguments,
               const std::string& input = "");
  ~ChildProcess();  // kills a child that is still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void Signal(int signalNumber);
  // Waits for the end, collecting both output streams.
  ProgramResult Wait();

 private:
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
};

// Starts, waits, returns.
ProgramResult RunProgram(const std::string& program,
                         const std::vector<std::string>& arguments,
                         const std::string& input = "");
