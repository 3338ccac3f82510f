#include "progress/save_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace tomeli {
namespace {

std::atomic<SaveFault> gFault{SaveFault::none};
std::atomic<size_t> gFaultAfterBytes{0};
std::atomic<unsigned> gTempCounter{0};

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // close() reports delayed write errors on some file systems, so it counts.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string withoutTrailingSlashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
  size_t limit = size;
  if (gFault.load() == SaveFault::writeAfterBytes) limit = std::min(size, gFaultAfterBytes.load());
  size_t done = 0;
  while (done < limit) {
    const ssize_t n = ::write(fd, data + done, limit - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return limit == size;
}

// Some file systems cannot sync a folder; that is no reason to call a save failed.
bool syncFolder(const std::string& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) return false;
  if (::fsync(dir.get()) != 0 && errno != EINVAL && errno != ENOTSUP) return false;
  return true;
}

}  // namespace

void setSaveFaultForTesting(SaveFault fault, size_t afterBytes) {
  gFaultAfterBytes.store(afterBytes);
  gFault.store(fault);
}

FileRead readFileBounded(const std::string& path, size_t maxBytes) {
  FileRead result;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.ok()) {
    result.status = errno == ENOENT ? ReadStatus::missing : ReadStatus::error;
    return result;
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return result;
  if (static_cast<uintmax_t>(st.st_size) > maxBytes) {
    result.status = ReadStatus::tooLarge;
    return result;
  }

  // One byte of room past the stated size shows a file that grew meanwhile.
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() > maxBytes) {
        result.status = ReadStatus::tooLarge;
        return result;
      }
      bytes.resize(std::min(maxBytes + 1, bytes.size() * 2));
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return result;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > maxBytes) {
    result.status = ReadStatus::tooLarge;
    return result;
  }
  bytes.resize(got);
  result.bytes = std::move(bytes);
  result.status = ReadStatus::ok;
  return result;
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (path.empty() || path.back() == '/') return false;
  // pid and counter keep two writers of the same save, in this process or
  // another, off each other's temporary file.
  const std::string tmp = path + ".tmp." + std::to_string(::getpid()) + "." +
                          std::to_string(gTempCounter.fetch_add(1));
  Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600));
  if (!fd.ok()) return false;

  bool ok = writeAll(fd.get(), bytes.data(), bytes.size());
  ok = ok && gFault.load() != SaveFault::syncFile && ::fsync(fd.get()) == 0;
  ok = fd.close() && ok;
  ok = ok && gFault.load() != SaveFault::rename && ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  return syncFolder(folderOf(path));
}

std::string defaultPersistentDataFolder(const std::string& game) {
  if (const char* dir = std::getenv("TOMELI_DATA_DIR"); dir != nullptr && *dir != '\0')
    return withoutTrailingSlashes(dir);
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
    return withoutTrailingSlashes(xdg) + "/" + game;

  std::string home;
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') {
    home = h;
  } else {
    char buf[4096];
    struct passwd pw;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] != '\0')
      home = found->pw_dir;
  }
  if (home.empty()) return {};
  home = withoutTrailingSlashes(home);
  if (home == "/") home.clear();
  return home + "/.local/share/" + game;
}

bool ensureFolder(const std::string& path) {
  if (path.empty()) return false;
  // Walk the prefixes ending before each '/', then the whole path.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string prefix = path.substr(0, end);
    if (!prefix.empty() && prefix.back() != '/') {
      if (::mkdir(prefix.c_str(), 0700) == 0) {
        // The umask may have taken the owner's own bits away.
        ::chmod(prefix.c_str(), 0700);
      } else if (struct stat st; ::stat(prefix.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        // Only a failure on a component that is not already a folder counts:
        // some file systems answer EACCES or EROFS for folders that exist.
        return false;
      }
    }
    if (end == std::string::npos) break;
  }
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace tomeli
