// Whether a test program runs under Wine, whose Windows differs from
// Microsoft's in ways that a few tests must allow for. False off Windows.
#pragma once

#ifdef _WIN32
[[nodiscard]] bool UnderWine();
#else
[[nodiscard]] inline bool UnderWine() { return false; }
#endif
