#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "files/replace_file.h"
#include "files/temp_leaf.h"
#include "text/codepage.h"

namespace {

struct HandleClose {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleClose>;

bool WriteAndFlush(HANDLE file, const Bytes& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const DWORD chunk = static_cast<DWORD>(
        std::min<std::size_t>(content.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, content.data() + done, chunk, &written, nullptr) ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return FlushFileBuffers(file) != 0;
}

}  // namespace

std::filesystem::path PathFromText(const Text& name) {
  const Bytes units = TextToUtf16(name, kCodePageAnsi);
  std::wstring wide;
  for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
    const wchar_t unit = static_cast<wchar_t>(units[i] | (units[i + 1] << 8));
    if (unit == 0) break;
    wide += unit;
  }
  return std::filesystem::path(wide);
}

bool ReplaceFileAt(const std::filesystem::path& path, const Bytes& content) {
  const std::wstring& target = path.native();
  const std::size_t cut = target.find_last_of(L"\\/");
  const std::wstring directory =
      cut == std::wstring::npos ? L"." : target.substr(0, cut);
  for (int attempt = 0; attempt < kTempTries; ++attempt) {
    const std::string leaf = TempLeaf();
    const std::wstring temp =
        directory + L"\\" + std::wstring(leaf.begin(), leaf.end());
    // No sharing while it is written.
    HANDLE raw = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return false;
    }
    FileHandle file(raw);
    const bool written = WriteAndFlush(raw, content);
    file.reset();
    if (written &&
        MoveFileExW(temp.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    DeleteFileW(temp.c_str());
    return false;
  }
  return false;
}

bool ReplaceFileContents(const Text& path, const Bytes& content) {
  return ReplaceFileAt(PathFromText(path), content);
}
