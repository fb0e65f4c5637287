// windows.h first: shellapi.h builds on it.
#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <memory>

#include "cli/arguments.h"

namespace {

// CommandLineToArgvW returns one block of memory, which is freed with LocalFree.
struct LocalFree_ {
  void operator()(LPWSTR* list) const { LocalFree(list); }
};

// The first call returns the size including the terminating NUL. A size of 0, which means failure,
// or 1, which means an empty string, gives an empty result.
std::string Utf8(const wchar_t* wide) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), size, nullptr,
                      nullptr);
  utf8.pop_back();  // the terminating NUL
  return utf8;
}

}  // namespace

std::vector<std::string> CommandLineUtf8(int argc, char** argv) {
  int count = 0;
  const std::unique_ptr<LPWSTR, LocalFree_> wide(
      CommandLineToArgvW(GetCommandLineW(), &count));
  // If the wide command line cannot be split, the bytes in argv are used as given.
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide.get()[i]));
  return arguments;
}

void UseBinaryStandardOutput() { _setmode(_fileno(stdout), _O_BINARY); }
