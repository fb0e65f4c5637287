#include <aclapi.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "files/replace_file.h"
#include "files/temp_leaf.h"
#include "text/codepage.h"

namespace {

struct HandleClose {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleClose>;

struct LocalFreeDeleter {
  void operator()(void* memory) const { LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, LocalFreeDeleter>;

FileHandle OpenHandle(HANDLE raw) {
  return FileHandle(raw == INVALID_HANDLE_VALUE ? nullptr : raw);
}

bool WriteAll(HANDLE file, const Bytes& content) {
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
  return true;
}

bool WriteAllAt(HANDLE file, const Bytes& content, LONGLONG offset) {
  LARGE_INTEGER position{};
  position.QuadPart = offset;
  return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) &&
         WriteAll(file, content);
}

bool ReadAll(HANDLE file, Bytes& content) {
  content.clear();
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
  std::uint8_t buffer[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return false;
    if (got == 0) return true;
    content.insert(content.end(), buffer, buffer + got);
  }
}

// The whole file becomes `content`: written over the old bytes from the
// start, then cut to its length, then flushed.
bool WriteWhole(HANDLE file, const Bytes& content) {
  return WriteAllAt(file, content, 0) && SetEndOfFile(file) &&
         FlushFileBuffers(file);
}

// Whether the file's owner is the user this process runs as.
bool OwnedByUser(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR raw = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                      nullptr, nullptr, nullptr, &raw) != ERROR_SUCCESS) {
    return false;
  }
  const LocalMemory descriptor(raw);
  HANDLE rawToken = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken)) {
    return false;
  }
  const FileHandle token(rawToken);
  DWORD size = 0;
  GetTokenInformation(rawToken, TokenUser, nullptr, 0, &size);
  std::vector<std::uint8_t> user(size);
  if (size == 0 ||
      !GetTokenInformation(rawToken, TokenUser, user.data(), size, &size)) {
    return false;
  }
  return EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
}

enum class Renamed { kDone, kFailed, kVisible };

// Writes a new file beside `target` and puts it in the target's place.
// ReplaceFileW hands the new file the old one's attributes, ACL and streams;
// a new target is simply moved there. A folder that refuses new files means
// the replacement would show: the caller then writes in place.
Renamed ReplaceByRename(const std::wstring& target,
                        const std::wstring& directory, bool existed,
                        const Bytes& content) {
  for (int attempt = 0; attempt < kTempTries; ++attempt) {
    const std::string leaf = TempLeaf();
    const std::wstring temp =
        directory + L"\\" + std::wstring(leaf.begin(), leaf.end());
    // No sharing while it is written.
    FileHandle file =
        OpenHandle(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS) continue;
      return existed && error == ERROR_ACCESS_DENIED ? Renamed::kVisible
                                                     : Renamed::kFailed;
    }
    const bool written =
        WriteAllAt(file.get(), content, 0) && FlushFileBuffers(file.get());
    file.reset();
    const bool placed =
        written &&
        (existed ? ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                nullptr) != 0
                 : MoveFileExW(temp.c_str(), target.c_str(),
                               MOVEFILE_WRITE_THROUGH) != 0);
    if (placed) return Renamed::kDone;
    DeleteFileW(temp.c_str());
    return Renamed::kFailed;
  }
  return Renamed::kFailed;
}

// Rewrites the file itself through `file`, so that its links, owner and
// attributes stay. The old bytes are held meanwhile: a failed write puts
// them back.
bool WriteInPlace(HANDLE file, const Bytes& content) {
  Bytes old;
  if (!ReadAll(file, old)) return false;
  if (WriteWhole(file, content)) return true;
  // Writing over bytes that the file already held needs no new room.
  (void)WriteWhole(file, old);
  return false;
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
  std::error_code error;
  // A link is followed to the file it names, as opening the path would.
  const std::filesystem::path resolved =
      std::filesystem::is_symlink(path, error)
          ? std::filesystem::canonical(path, error)
          : path;
  const std::wstring target = error ? path.native() : resolved.native();
  const std::size_t cut = target.find_last_of(L"\\/");
  const std::wstring directory =
      cut == std::wstring::npos ? L"." : target.substr(0, cut);

  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD missing = GetLastError();
    if (missing != ERROR_FILE_NOT_FOUND) return false;
    return ReplaceByRename(target, directory, false, content) == Renamed::kDone;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;

  // Opened for writing without sharing: a file that the user may not write,
  // or that another program holds open, is refused here.
  FileHandle file = OpenHandle(
      CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL,
                  0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    return WriteAll(file.get(), content);  // a device: no old bytes
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool invisible = GetFileInformationByHandle(file.get(), &info) &&
                         info.nNumberOfLinks == 1 && OwnedByUser(file.get());
  if (invisible) {
    file.reset();  // ReplaceFileW needs the target closed
    switch (ReplaceByRename(target, directory, true, content)) {
      case Renamed::kDone:
        return true;
      case Renamed::kFailed:
        return false;
      case Renamed::kVisible:
        break;
    }
    file = OpenHandle(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
  }
  return WriteInPlace(file.get(), content);
}

bool ReplaceFileContents(const Text& path, const Bytes& content) {
  return ReplaceFileAt(PathFromText(path), content);
}
