#include <windows.h>

#include "testing/under_wine.h"

// Wine's ntdll has an export of its own that Microsoft's lacks.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr &&
         GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
