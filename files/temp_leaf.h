// The name of the new file that replaces an old one.
#pragma once

#include <cstdio>
#include <random>
#include <string>

// A short random leaf name; the file is created exclusively, so a clash only
// costs another try (at most kTempTries).
inline std::string TempLeaf() {
  static std::mt19937 generator{std::random_device{}()};
  char leaf[32];
  std::snprintf(leaf, sizeof leaf, ".finder-%08x.tmp",
                static_cast<unsigned>(generator()));
  return leaf;
}

inline constexpr int kTempTries = 16;
