// The command line as UTF-8, and standard output as bytes, whatever the
// platform hands the program.
#pragma once

#include <string>
#include <vector>

// All arguments, the program's name first. On Windows they are read as the
// wide command line and converted, so that keywords keep characters that
// the ANSI code page lacks.
[[nodiscard]] std::vector<std::string> CommandLineUtf8(int argc, char** argv);

// Standard output passes bytes unchanged: on Windows it would otherwise turn
// each LF into CR LF, doubling the CR of CSV line ends and breaking GBK.
void UseBinaryStandardOutput();
