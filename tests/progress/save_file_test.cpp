/*
 * Runs the atomic writer, the bounded reader, the folder maker and the data folder lookup against
 * real files and environment variables. The file tests share a fixture with one save path in a
 * temporary folder; they fill and inspect it with plain streams and list the folder to catch stray
 * files. An injected fault outlasts the call it was set for, so it has to go back to none before a
 * write is expected to work. The lookup test changes the process environment under a guard that
 * restores it.
 */
#include "progress/save_file.h"

#include <gtest/gtest.h>

#include "play/temp_folder.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "progress/save_record.h"

namespace tomeli {
namespace {

namespace fs = std::filesystem;

class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a folder, path_ would name a file in the root folder. GoogleTest skips the test body
    // after a fatal failure in SetUp.
    ASSERT_FALSE(folder_.path().empty());
    dir_ = folder_.path();
    path_ = dir_ + "/pavroth_tomeli.dat";
  }
  // Runs even when an ASSERT left the test early, so a fault set there cannot reach the next test.
  void TearDown() override {
    setSaveFaultForTesting(SaveFault::none);
  }

  // Writes in place with a plain stream, so a test's starting state does not depend on the writer
  // under test.
  static void put(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A missing file also comes back as an empty vector; entries() or the read status tells the two
  // apart.
  static std::vector<uint8_t> get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The order of a directory listing is unspecified, so compare the result only when at most one
  // name is expected. Hidden files are listed too.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }

  TempFolder folder_{"tomeli-save"};
  std::string dir_, path_;
};

// Both use the default ids and fixed-width values, so they have the same length and only their
// content tells old from new.
const std::vector<uint8_t> kOld = encodeSaveRecord({3, 4, 1, true, false, false, false, true});
const std::vector<uint8_t> kNew = encodeSaveRecord({9, 9, 2, false, true, true, true, true, true});

TEST_F(SaveFileTest, AtomicWriteCreatesThenReplacesTheFile) {
  ASSERT_TRUE(writeFileAtomically(path_, kOld));
  EXPECT_EQ(get(path_), kOld);
  ASSERT_TRUE(writeFileAtomically(path_, kNew));
  EXPECT_EQ(get(path_), kNew);
  // A shorter file must not keep the old tail.
  ASSERT_TRUE(writeFileAtomically(path_, {1, 2, 3}));
  EXPECT_EQ(get(path_), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(entries(), std::vector<std::string>{"pavroth_tomeli.dat"});
}

TEST_F(SaveFileTest, InterruptedWriteLeavesTheOldFileAndNoTemporaryFile) {
  struct Case {
    SaveFault fault;
    size_t afterBytes;
  };
  // The write faults are given counts from no bytes up to one short of the whole record.
  const Case cases[] = {{SaveFault::writeAfterBytes, 0},
                        {SaveFault::writeAfterBytes, 1},
                        {SaveFault::writeAfterBytes, kNew.size() / 2},
                        {SaveFault::writeAfterBytes, kNew.size() - 1},
                        {SaveFault::syncFile, 0},
                        {SaveFault::rename, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "fault " << int(c.fault) << " after " << c.afterBytes);
    // Each round starts from the old file again, whatever the round before did to it.
    put(path_, kOld);
    setSaveFaultForTesting(c.fault, c.afterBytes);
    EXPECT_FALSE(writeFileAtomically(path_, kNew));
    setSaveFaultForTesting(SaveFault::none);
    EXPECT_EQ(get(path_), kOld);
    EXPECT_EQ(entries(), std::vector<std::string>{"pavroth_tomeli.dat"});
  }
  // The seam really is the only thing in the way.
  EXPECT_TRUE(writeFileAtomically(path_, kNew));
  EXPECT_EQ(get(path_), kNew);
}

TEST_F(SaveFileTest, FailedFirstWriteLeavesNothing) {
  setSaveFaultForTesting(SaveFault::rename);
  EXPECT_FALSE(writeFileAtomically(path_, kNew));
  EXPECT_TRUE(entries().empty());
  setSaveFaultForTesting(SaveFault::none);
  EXPECT_FALSE(writeFileAtomically(dir_ + "/no/such/folder/save.dat", kNew));
  EXPECT_FALSE(writeFileAtomically(dir_ + "/", kNew));
  // Also shows that the writer did not create the missing parent folders.
  EXPECT_TRUE(entries().empty());
}

TEST_F(SaveFileTest, SaveThenLoadGivesTheRecordBack) {
  const SaveRecord r{7, 12, 5, false, true, false, true, true, true, false, false};
  ASSERT_TRUE(writeFileAtomically(path_, encodeSaveRecord(r)));
  const FileRead read = readFileBounded(path_);
  ASSERT_EQ(read.status, ReadStatus::ok);
  // Comparing optionals lets a failed decode show up as a plain mismatch.
  EXPECT_EQ(decodeSaveRecord(read.bytes), std::optional<SaveRecord>(r));
}

TEST_F(SaveFileTest, BoundedReadReportsMissingAndEmpty) {
  EXPECT_EQ(readFileBounded(path_).status, ReadStatus::missing);
  put(path_, {});
  const FileRead empty = readFileBounded(path_);
  EXPECT_EQ(empty.status, ReadStatus::ok);
  EXPECT_TRUE(empty.bytes.empty());
}

TEST_F(SaveFileTest, BoundedReadTakesTheCapButNotOneByteMore) {
  const std::vector<uint8_t> atCap(kMaxSaveFileBytes, 0x5A);
  put(path_, atCap);
  const FileRead ok = readFileBounded(path_);
  EXPECT_EQ(ok.status, ReadStatus::ok);
  EXPECT_EQ(ok.bytes, atCap);

  put(path_, std::vector<uint8_t>(kMaxSaveFileBytes + 1, 0x5A));
  const FileRead over = readFileBounded(path_);
  EXPECT_EQ(over.status, ReadStatus::tooLarge);
  EXPECT_TRUE(over.bytes.empty());

  put(path_, {1, 2, 3, 4});
  // The limit is inclusive: four bytes fail against 3 and pass against 4.
  EXPECT_EQ(readFileBounded(path_, 3).status, ReadStatus::tooLarge);
  EXPECT_EQ(readFileBounded(path_, 4).status, ReadStatus::ok);
}

// A sparse 64 GiB file: reading it whole would take minutes and more memory
// than the machine has, so passing shows the size is judged before reading.
TEST_F(SaveFileTest, HugeFileIsRejectedWithoutBeingRead) {
  {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // Extends the file without writing data. The shift is done in off_t, giving 68719476736; in a
    // 32-bit int it would overflow.
    ASSERT_EQ(::ftruncate(fd, off_t{64} << 30), 0);
    ::close(fd);
  }
  const FileRead r = readFileBounded(path_);
  EXPECT_EQ(r.status, ReadStatus::tooLarge);
  EXPECT_TRUE(r.bytes.empty());
}

TEST_F(SaveFileTest, BoundedReadRefusesWhatIsNotARegularFile) {
  // POSIX lets a folder be opened for reading, so a successful open alone does not prove there is
  // a file.
  EXPECT_EQ(readFileBounded(dir_).status, ReadStatus::error);
  // Opening a FIFO without a writer would block a plain read for good.
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  EXPECT_EQ(readFileBounded(path_).status, ReadStatus::error);
}

TEST_F(SaveFileTest, EnsureFolderCreatesParentsPrivately) {
  // A plain mkdir with 0700 would end up as 0700 & ~0277 = 0500, where an ordinary user cannot
  // create the next level.
  const mode_t oldMask = ::umask(0277);  // would leave new folders unwritable
  const std::string deep = dir_ + "/a/b/c";
  // The result is kept and asserted later, since an ASSERT returning here would leave the mask
  // changed for the whole process.
  const bool made = ensureFolder(deep);
  ::umask(oldMask);
  ASSERT_TRUE(made);
  for (const std::string& d : {dir_ + "/a", dir_ + "/a/b", deep}) {
    struct stat st;
    ASSERT_EQ(::stat(d.c_str(), &st), 0) << d;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << d;
  }
  EXPECT_TRUE(writeFileAtomically(deep + "/pavroth_tomeli.dat", kNew));
}

TEST_F(SaveFileTest, EnsureFolderKeepsExistingFoldersAndFailsOnAFile) {
  // 0755 differs from the 0700 given to new folders, so a changed mode would show.
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  EXPECT_TRUE(ensureFolder(dir_));
  EXPECT_TRUE(ensureFolder(dir_ + "/"));
  struct stat st;
  ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);

  put(path_, kOld);
  EXPECT_FALSE(ensureFolder(path_));
  EXPECT_FALSE(ensureFolder(path_ + "/sub"));
  EXPECT_FALSE(ensureFolder(""));
  EXPECT_EQ(get(path_), kOld);
}

// Sets or clears environment variables for one test and puts them back.
class EnvGuard {
 public:
  explicit EnvGuard(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      const char* v = std::getenv(n);
      // Copied at once, because a later setenv may invalidate the pointer from getenv. nullopt
      // records an unset variable, which is not the same as an empty one.
      saved_.push_back({n, v != nullptr ? std::optional<std::string>(v) : std::nullopt});
    }
  }
  ~EnvGuard() {
    for (const auto& [name, value] : saved_) set(name.c_str(), value ? value->c_str() : nullptr);
  }
  static void set(const char* name, const char* value) {
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(PersistentDataFolder, FollowsOverrideThenXdgThenHome) {
  EnvGuard guard({"TOMELI_DATA_DIR", "XDG_DATA_HOME", "HOME"});
  struct Case {
    const char *dataDir, *xdg, *home, *expected;
  };
  // The override is used as it stands apart from a trailing slash, while the other two get a
  // suffix. Empty values count as unset, a relative XDG_DATA_HOME is passed over, and a HOME of
  // "/" must not give a double slash.
  const Case cases[] = {
      {"/data/here", "/xdg", "/home/u", "/data/here"},
      {"/data/here/", nullptr, "/home/u", "/data/here"},
      {"", "/xdg", "/home/u", "/xdg/tomeli"},
      {nullptr, "/xdg/", "/home/u", "/xdg/tomeli"},
      {nullptr, "relative/xdg", "/home/u", "/home/u/.local/share/tomeli"},
      {nullptr, "", "/home/u", "/home/u/.local/share/tomeli"},
      {nullptr, nullptr, "/home/u/", "/home/u/.local/share/tomeli"},
      {nullptr, nullptr, "/", "/.local/share/tomeli"},
  };
  for (const Case& c : cases) {
    EnvGuard::set("TOMELI_DATA_DIR", c.dataDir);
    EnvGuard::set("XDG_DATA_HOME", c.xdg);
    EnvGuard::set("HOME", c.home);
    EXPECT_EQ(defaultPersistentDataFolder("tomeli"), c.expected)
        << (c.dataDir ? c.dataDir : "-") << " " << (c.xdg ? c.xdg : "-") << " "
        << (c.home ? c.home : "-");
  }
  // Without HOME the user database still knows a home folder.
  EnvGuard::set("TOMELI_DATA_DIR", nullptr);
  EnvGuard::set("XDG_DATA_HOME", nullptr);
  EnvGuard::set("HOME", nullptr);
  const std::string fallback = defaultPersistentDataFolder("tomeli");
  // An empty result is allowed, since the account may have no home entry.
  if (!fallback.empty()) {
    EXPECT_EQ(fallback.front(), '/');
    EXPECT_NE(fallback.find("/.local/share/tomeli"), std::string::npos);
  }
}

}  // namespace
}  // namespace tomeli
