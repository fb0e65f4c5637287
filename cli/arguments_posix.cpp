#include "cli/arguments.h"

// The bytes as given: terminals here speak UTF-8, and invalid input is
// refused later, naming the argument.
std::vector<std::string> CommandLineUtf8(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

// Output here is bytes already.
void UseBinaryStandardOutput() {}
