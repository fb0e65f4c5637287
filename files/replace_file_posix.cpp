#include <fcntl.h>
#include <sys/stat.h>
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

bool WriteAll(int fd, const Bytes& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t written =
        ::write(fd, content.data() + done, content.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// A link is followed to the file it names, as opening the path would.
std::string ResolvedTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  std::unique_ptr<char, decltype(&std::free)> real(
      ::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

void SyncDirectory(const std::string& directory) {
  const FileDescriptor dir(
      ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace

std::filesystem::path PathFromText(const Text& name) {
  return std::filesystem::path(AnsiToUtf8(name));
}

bool ReplaceFileAt(const std::filesystem::path& path, const Bytes& content) {
  const std::string target = ResolvedTarget(path.native());
  const std::size_t cut = target.find_last_of('/');
  const std::string directory = cut == std::string::npos ? "."
                                : cut == 0               ? "/"
                                           : target.substr(0, cut);
  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && S_ISDIR(old.st_mode)) return false;
  // Renaming over a file needs only the folder's permission: a file that the
  // user may not write is refused here, as opening it for writing would be.
  if (existed && ::access(target.c_str(), W_OK) != 0) return false;

  for (int attempt = 0; attempt < kTempTries; ++attempt) {
    const std::string temp = directory + "/" + TempLeaf();
    FileDescriptor file(
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool written =
        (!existed || ::fchmod(file.get(), old.st_mode & 07777) == 0) &&
        WriteAll(file.get(), content) && ::fsync(file.get()) == 0;
    if (file.Close() && written &&
        ::rename(temp.c_str(), target.c_str()) == 0) {
      SyncDirectory(directory);
      return true;
    }
    ::unlink(temp.c_str());
    return false;
  }
  return false;
}

bool ReplaceFileContents(const Text& path, const Bytes& content) {
  return ReplaceFileAt(PathFromText(path), content);
}
