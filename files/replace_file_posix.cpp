#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "files/replace_file.h"
#include "files/temp_leaf.h"
#include "text/codepage.h"

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }
  // Closes now and tells whether the close succeeded.
  [[nodiscard]] bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAllAt(int fd, const Bytes& content, off_t offset) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t written =
        ::pwrite(fd, content.data() + done, content.size() - done,
                 offset + static_cast<off_t>(done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// For a pipe or a device, which have no positions.
bool WriteAll(int fd, const Bytes& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t written =
        ::write(fd, content.data() + done, content.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

bool ReadAll(int fd, Bytes& content) {
  content.clear();
  std::uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t got =
        ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(content.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    content.insert(content.end(), buffer, buffer + got);
  }
}

// The whole file becomes `content`: written over the old bytes from the
// start, then cut to its length, then flushed.
bool WriteWhole(int fd, const Bytes& content) {
  return WriteAllAt(fd, content, 0) &&
         ::ftruncate(fd, static_cast<off_t>(content.size())) == 0 &&
         ::fsync(fd) == 0;
}

// A link is followed to the file it names, as opening the path would.
std::string ResolvedTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  std::unique_ptr<char, decltype(&std::free)> real(
      ::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

std::string DirectoryOf(const std::string& target) {
  const std::size_t cut = target.find_last_of('/');
  if (cut == std::string::npos) return ".";
  if (cut == 0) return "/";
  return target.substr(0, cut);
}

void SyncDirectory(const std::string& directory) {
  const FileDescriptor dir(
      ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

// A new file renamed over `old` looks the same to everybody else only when
// the user may make files in the folder, `old` has no second name that would
// keep the old bytes, and its owner and extended attributes (ACLs among
// them) are ones the new file gets too. The group is checked when the new
// file is made.
bool RenameIsInvisible(const std::string& target, const std::string& directory,
                       const struct stat& old) {
  return ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) ==
             0 &&
         old.st_nlink == 1 && old.st_uid == ::geteuid() &&
         ::listxattr(target.c_str(), nullptr, 0) <= 0;
}

enum class Renamed { kDone, kFailed, kVisible };

// Writes a new file beside `target` and renames it over it. `old` is the
// file it replaces, or null when there is none.
Renamed ReplaceByRename(const std::string& target, const std::string& directory,
                        const struct stat* old, const Bytes& content) {
  for (int attempt = 0; attempt < kTempTries; ++attempt) {
    const std::string temp = directory + "/" + TempLeaf();
    FileDescriptor file(
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
               0666));
    if (file.get() < 0) {
      if (errno == EEXIST) continue;
      return Renamed::kFailed;
    }
    struct stat made {};
    // The folder may give new files its own group; a group the user may not
    // give the file means the rename would show.
    if (old != nullptr && ::fstat(file.get(), &made) == 0 &&
        made.st_gid != old->st_gid &&
        ::fchown(file.get(), static_cast<uid_t>(-1), old->st_gid) != 0) {
      ::unlink(temp.c_str());
      return Renamed::kVisible;
    }
    const bool written =
        (old == nullptr || ::fchmod(file.get(), old->st_mode & 07777) == 0) &&
        WriteAllAt(file.get(), content, 0) && ::fsync(file.get()) == 0;
    if (file.Close() && written &&
        ::rename(temp.c_str(), target.c_str()) == 0) {
      SyncDirectory(directory);
      return Renamed::kDone;
    }
    ::unlink(temp.c_str());
    return Renamed::kFailed;
  }
  return Renamed::kFailed;
}

// Rewrites the file itself, so that its links, owner and attributes stay.
// The old bytes are held meanwhile: a failed write puts them back.
bool WriteInPlace(const std::string& target, const Bytes& content) {
  const FileDescriptor file(
      ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) return false;
  Bytes old;
  if (!ReadAll(file.get(), old)) return false;
  if (WriteWhole(file.get(), content)) return true;
  // Writing over bytes that the file already held needs no new room, so
  // this succeeds where the longer new content did not fit.
  (void)WriteWhole(file.get(), old);
  return false;
}

// A device or a pipe: what is written cannot be taken back.
bool WriteDirectly(const std::string& target, const Bytes& content) {
  FileDescriptor file(
      ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY));
  return file.get() >= 0 && WriteAll(file.get(), content) && file.Close();
}

}  // namespace

std::filesystem::path PathFromText(const Text& name) {
  return std::filesystem::path(AnsiToUtf8(name));
}

bool ReplaceFileAt(const std::filesystem::path& path, const Bytes& content) {
  const std::string target = ResolvedTarget(path.native());
  const std::string directory = DirectoryOf(target);
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0) {
    if (errno != ENOENT) return false;
    return ReplaceByRename(target, directory, nullptr, content) ==
           Renamed::kDone;
  }
  if (S_ISDIR(old.st_mode)) return false;
  // Renaming over a file needs only the folder's permission: a file that the
  // user may not write is refused here, as opening it for writing would be.
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return false;
  }
  if (!S_ISREG(old.st_mode)) return WriteDirectly(target, content);
  if (RenameIsInvisible(target, directory, old)) {
    switch (ReplaceByRename(target, directory, &old, content)) {
      case Renamed::kDone:
        return true;
      case Renamed::kFailed:
        return false;
      case Renamed::kVisible:
        break;
    }
  }
  return WriteInPlace(target, content);
}

bool ReplaceFileContents(const Text& path, const Bytes& content) {
  return ReplaceFileAt(PathFromText(path), content);
}
