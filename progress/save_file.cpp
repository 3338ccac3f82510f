/*
 * Reads, replaces and sets aside a save file through POSIX calls, so that its path holds either
 * the old content or the new, not a mixture. A write fills a new temporary file beside the target,
 * syncs and closes it, renames it over the target and syncs the folder last. Temporary files left
 * by a write cut short are found again by their name pattern and removed. The fault globals,
 * shared by all threads, let a test make chosen steps of a write fail.
 */
#include "progress/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

namespace tomeli {
namespace {

std::atomic<SaveFault> gFault{SaveFault::none};
std::atomic<size_t> gFaultAfterBytes{0};
// Atomic because several threads may save at once: each fetch_add hands out a different number.
std::atomic<unsigned> gTempCounter{0};

// Owns one descriptor and closes it on every way out of a scope. Copying is deleted because two
// owners would close the same number twice.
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
    // Given up whatever close() answers: the system may hand the number out again, and the
    // destructor must not close it a second time.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// "a/b.dat" gives "a", "b.dat" gives "." and "/b.dat" gives "/", so the result can always be
// opened as a folder name.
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

// write() may take fewer bytes than asked, hence the loop. With the fault set to 3 bytes, a save
// of 10 gets its first 3 written and the result is false, as when a disk fills up.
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

// For "save.dat", process 412 and counter 7 this gives "save.dat.tmp.412.7".
// removeLeftoverTemporaries() takes this shape apart, so the two must change together.
std::string temporaryName(const std::string& path, unsigned n) {
  return path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(n);
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool allDigits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

void say(std::string* why, const std::string& what) {
  if (why != nullptr) *why = what;
}

// The names in `folder` that start with `prefix`, without it.
std::vector<std::string> namesAfter(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> out;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return out;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    // A name equal to the prefix is left out, so no returned remainder is empty.
    if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix)
      out.emplace_back(name.substr(prefix.size()));
  }
  ::closedir(dir);
  return out;
}

}  // namespace

// Reads the counter without advancing it: the name is that of the next write only if no other
// writer draws a number first.
std::string nextTemporaryNameForTesting(const std::string& path) { return temporaryName(path, gTempCounter.load()); }

const char* fileKindName(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG: return "a regular file";
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a FIFO";
    case S_IFSOCK: return "a socket";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFLNK: return "a symbolic link";
  }
  return "not a regular file";
}

void setSaveFaultForTesting(SaveFault fault, size_t afterBytes) {
  // The count goes in before the fault, so a writer that sees the new fault also sees its count.
  gFaultAfterBytes.store(afterBytes);
  gFault.store(fault);
}

FileRead readFileBounded(const std::string& path, size_t maxBytes) {
  FileRead result;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.ok()) {
    // A path through a plain file holds no save either.
    result.status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::missing : ReadStatus::error;
    result.why = std::strerror(errno);
    return result;
  }
  struct stat st;
  // Asks the open descriptor, not the path, so the file examined is the one read below even if the
  // path is replaced meanwhile.
  if (::fstat(fd.get(), &st) != 0) {
    result.why = std::strerror(errno);
    return result;
  }
  if (!S_ISREG(st.st_mode) || st.st_size < 0) {
    result.why = std::string("is ") + fileKindName(st.st_mode) + ", not a regular file";
    return result;
  }
  if (static_cast<uintmax_t>(st.st_size) > maxBytes) {
    result.status = ReadStatus::tooLarge;
    return result;
  }

  // One byte of room past the stated size shows a file that grew meanwhile.
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  for (;;) {
    // A file of 10 bytes gets a buffer of 11: one read returns 10 and the next returns 0, which
    // ends the loop. If it has grown, the buffer fills and doubles to 22, but never past maxBytes
    // + 1; filling that last byte proves the file too large.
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
      result.why = std::strerror(errno);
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

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* why) {
  if (path.empty() || path.back() == '/') {
    say(why, "no file name");
    return false;
  }
  // pid and counter keep two writers of the same save, in this process or another, off
  // each other's temporary file; a name still taken (a killed process of the same pid
  // left it) is passed over.
  std::string tmp;
  int raw = -1;
  for (int attempt = 0; attempt < 1000 && raw < 0; ++attempt) {
    tmp = temporaryName(path, gTempCounter.fetch_add(1));
    // O_EXCL refuses a name that exists, even as a symbolic link, so no other file is opened or
    // cut short. Errors other than EEXIST end the search, since another number would not help. The
    // rename carries mode 0600 over to the save.
    raw = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (raw < 0 && errno != EEXIST) break;
  }
  Fd fd(raw);
  if (!fd.ok()) {
    say(why, "cannot create " + tmp + ": " + std::strerror(errno));
    return false;
  }

  // Holds the first step that failed. The rename runs only when writing, syncing and closing all
  // worked, so until then the old save stays untouched.
  const char* failed = nullptr;
  if (!writeAll(fd.get(), bytes.data(), bytes.size())) failed = "write";
  else if (gFault.load() == SaveFault::syncFile || ::fsync(fd.get()) != 0) failed = "fsync";
  if (!fd.close() && failed == nullptr) failed = "close";
  if (failed == nullptr &&
      (gFault.load() == SaveFault::rename || ::rename(tmp.c_str(), path.c_str()) != 0))
    failed = "rename";
  if (failed != nullptr) {
    // Kept before unlink(), which may change errno.
    const int error = errno;
    ::unlink(tmp.c_str());
    say(why, std::string(failed) + " of " + tmp + " failed: " + std::strerror(error));
    return false;
  }
  // The new file already stands at the path here: false means only that the rename is not
  // confirmed to survive a power loss.
  if (!syncFolder(folderOf(path))) {
    say(why, "fsync of the folder " + folderOf(path) + " failed: " + std::strerror(errno));
    return false;
  }
  return true;
}

int removeLeftoverTemporaries(const std::string& path) {
  const std::string folder = folderOf(path);
  int removed = 0;
  for (const std::string& rest : namesAfter(folder, nameOf(path) + ".tmp.")) {
    // "412.7" passes, with digits on both sides of the first dot; "412.7.bak" does not and is left
    // alone.
    const size_t dot = rest.find('.');
    if (dot == std::string::npos || !allDigits(std::string_view(rest).substr(0, dot)) ||
        !allDigits(std::string_view(rest).substr(dot + 1)))
      continue;
    const std::string name = path + ".tmp." + rest;
    struct stat st;
    // lstat() does not follow links, so a link or a folder with a matching name stays.
    if (::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(name.c_str()) == 0) ++removed;
  }
  return removed;
}

std::string keepAside(const std::string& path, long long now, int keep, std::string* why) {
  const auto t = static_cast<time_t>(now);
  struct tm utc {};
  // The fallback has the same 15-character shape as a real stamp, so the filter and the sort below
  // still accept it.
  char stamp[32] = "00000000T000000";
  if (::gmtime_r(&t, &utc) != nullptr) std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
  const std::string base = path + ".unreadable-" + stamp;
  std::string aside = base;
  struct stat st;
  // rename() would replace an existing file, so a free name is sought first: a second copy with
  // the same stamp ends in "-2", the next in "-3".
  for (int n = 2; ::lstat(aside.c_str(), &st) == 0; ++n) {
    if (n > 1000) {
      say(why, "no free name beside " + path);
      return {};
    }
    aside = base + "-" + std::to_string(n);
  }
  if (::rename(path.c_str(), aside.c_str()) != 0) {
    say(why, "cannot move " + path + " aside: " + std::strerror(errno));
    return {};
  }
  syncFolder(folderOf(path));

  // Names sort by time: the stamp first, then the count of the same second.
  const std::string prefix = nameOf(path) + ".unreadable-";
  std::vector<std::string> copies;
  // Only eight digits, a 'T' and six digits count as a copy made here; other files sharing the
  // prefix are never deleted.
  for (const std::string& rest : namesAfter(folderOf(path), prefix))
    if (rest.size() >= 15 && rest[8] == 'T' && allDigits(std::string_view(rest).substr(0, 8)) &&
        allDigits(std::string_view(rest).substr(9, 6)))
      copies.push_back(rest);
  auto older = [](const std::string& a, const std::string& b) {
    // The count starts at index 16, after the 15-character stamp and the dash, and is compared as
    // a number: as text "-10" would sort before "-2". A name without a count is the first of its
    // stamp.
    const auto count = [](const std::string& s) { return s.size() > 16 ? std::atoi(s.c_str() + 16) : 1; };
    return a.substr(0, 15) != b.substr(0, 15) ? a < b : count(a) < count(b);
  };
  std::sort(copies.begin(), copies.end(), older);
  // With 5 copies and a keep of 3, i takes the values 0 and 1 and the two oldest go. A keep below
  // 1 is treated as 1.
  for (size_t i = 0; i + static_cast<size_t>(std::max(keep, 1)) < copies.size(); ++i)
    ::unlink((folderOf(path) + "/" + prefix + copies[i]).c_str());
  return aside;
}

std::string defaultPersistentDataFolder(const std::string& game) {
  // This folder is used as it stands, without the game's name added, and comes before the other
  // choices.
  if (const char* dir = std::getenv("TOMELI_DATA_DIR"); dir != nullptr && *dir != '\0')
    return withoutTrailingSlashes(dir);
  // A relative value is ignored, as the XDG convention asks, and the home folder is tried next.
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
  // With no home known the result is empty, which ensureFolder() turns down.
  if (home.empty()) return {};
  home = withoutTrailingSlashes(home);
  // Otherwise the path below would begin with two slashes.
  if (home == "/") home.clear();
  return home + "/.local/share/" + game;
}

bool ensureFolder(const std::string& path) {
  if (path.empty()) return false;
  // Walk the prefixes ending before each '/', then the whole path.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    // For "/a/b" the prefixes are "/a" and then, with end at npos, the whole path. The search
    // starts at index 1 to pass over the root's slash.
    const std::string prefix = path.substr(0, end);
    // Doubled or trailing slashes give a prefix that ends in '/', whose folder was already dealt
    // with.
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
  // Also answers for "/" itself, for which the loop makes nothing.
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace tomeli
