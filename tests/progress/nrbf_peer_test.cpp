// Checks our save stream against .NET's own BinaryFormatter through the
// nrbf-peer tool in the shared folder beside the project.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "progress/save_record.h"

// POSIX leaves this declaration to the program; peer() walks the array to build the child's
// environment.
extern char** environ;

namespace tomeli {
namespace {

namespace fs = std::filesystem;

// The shared folder beside the project, or wherever TOMELI_SHARED_DIR points at run time.
const std::string kPeer = [] {
  // An empty variable counts as unset, and both fall back to the macro of the same name fixed at
  // build time. The lookup runs once, during static initialisation, so a later change of the
  // variable has no effect.
  const char* dir = std::getenv("TOMELI_SHARED_DIR");
  return std::string(dir && *dir ? dir : TOMELI_SHARED_DIR) + "/tools/nrbf-peer/nrbf-peer";
}();

// exitCode stays -1 unless the peer exits by itself, so a failed spawn, a failed wait, a timeout
// or death by a signal can't pass for the 0 the tests ask for.
struct PeerRun {
  int exitCode = -1;
  std::string out, err;
};

// A file that can't be opened gives an empty string, the same as an empty file.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tests share one temporary folder for the whole suite, so the helper the peer compiles on its
// first run can serve the later ones. Each run overwrites the same stdout and stderr files, so
// runs must not overlap.
class NrbfPeerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp writes the final name over the X characters in place, hence the mutable string. dir_
    // is set only on success, and SetUp takes an empty dir_ as the failure.
    std::string pattern = (fs::temp_directory_path() / "tomeli-peer-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  void SetUp() override {
    // F_OK asks only whether the file exists: a missing peer skips the test, while one that is
    // there but can't be run goes on and fails it.
    if (::access(kPeer.c_str(), F_OK) != 0)
      GTEST_SKIP() << "nrbf-peer not found at " << kPeer
                   << " (the shared folder is not beside the project)";
    ASSERT_FALSE(dir_.empty()) << "no temporary folder";
  }

  // Runs the peer from a fixed argv, no shell. Its compiled helper goes into
  // our temporary folder rather than beside the tool.
  static PeerRun peer(const std::vector<std::string>& args) {
    // Both stores are filled completely before pointers into them are taken; a later push_back
    // could move the strings and leave argv or envp dangling. Each pointer array ends in the null
    // that posix_spawn needs.
    std::vector<std::string> argvStore = {kPeer};
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e != nullptr; ++e)
      // The peer is not ours: no sanitizer runtime is preloaded into it.
      if (std::strncmp(*e, "NRBF_PEER_BUILD=", 16) != 0 && std::strncmp(*e, "LD_PRELOAD=", 11) != 0)
        envStore.emplace_back(*e);
    // An inherited value was dropped in the loop above, so this is the only NRBF_PEER_BUILD entry
    // the child sees.
    envStore.push_back("NRBF_PEER_BUILD=" + dir_ + "/peer-build");
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Output goes to files rather than pipes, so a talkative peer can't block on a full pipe while
    // the loop below only waits for its exit.
    const std::string outPath = dir_ + "/stdout", errPath = dir_ + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Group 0 makes the child the leader of a new group numbered like its pid. The kill of -pid on
    // a timeout then also reaches processes the peer started in that group, and not the test
    // itself.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);

    PeerRun run;
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno, so rc goes to strerror.
    const int rc = posix_spawn(&pid, kPeer.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
      run.err = std::string("posix_spawn: ") + std::strerror(rc);
      return run;
    }
    // A hung peer must fail the test, not stall it; the first run compiles.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    for (;;) {
      // With WNOHANG, 0 means the child is still running, and the loop then checks the deadline
      // and sleeps. An interrupted call is simply tried again.
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      if (done < 0 && errno != EINTR) {
        run.err = "waitpid failed";
        return run;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        run.err = "nrbf-peer timed out";
        return run;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = slurp(outPath);
    run.err = slurp(errPath);
    return run;
  }

  static std::string file(const std::string& name) { return dir_ + "/" + name; }

  static inline std::string dir_;
};

// The peer prints one flat JSON object; take the members by name.
std::optional<SaveRecord> parsePeerJson(const std::string& json) {
  // The value runs from the colon to the next comma or brace, which is enough for numbers and
  // booleans: {"levelID":7,"musicOff":false} gives 7 and false. The quotes in the key keep it from
  // matching the tail of a longer name.
  auto field = [&](const char* name) -> std::optional<std::string> {
    const std::string key = std::string("\"") + name + "\":";
    const size_t at = json.find(key);
    if (at == std::string::npos) return std::nullopt;
    const size_t begin = at + key.size();
    const size_t end = json.find_first_of(",}", begin);
    if (end == std::string::npos) return std::nullopt;
    return json.substr(begin, end - begin);
  };
  SaveRecord r;
  // Pointers and names are paired by index, here and for the flags below, so both arrays must keep
  // the same order.
  int32_t* ints[] = {&r.levelID, &r.clearedLevels, &r.languageID};
  const char* intNames[] = {"levelID", "clearedLevels", "languageID"};
  for (int i = 0; i < 3; ++i) {
    const auto v = field(intNames[i]);
    if (!v) return std::nullopt;
    *ints[i] = static_cast<int32_t>(std::stoll(*v));
  }
  bool* bools[] = {&r.musicOff,     &r.soundOff,  &r.hapticOff, &r.icloudOff,
                   &r.languageDone, &r.rate1Done, &r.rate2Done, &r.rate3Done};
  const char* boolNames[] = {"musicOff",     "soundOff",  "hapticOff", "icloudOff",
                             "languageDone", "rate1Done", "rate2Done", "rate3Done"};
  for (int i = 0; i < 8; ++i) {
    const auto v = field(boolNames[i]);
    // Anything but the exact words rejects the whole record, so an unexpected spelling can't pass
    // as false.
    if (!v || (*v != "true" && *v != "false")) return std::nullopt;
    *bools[i] = *v == "true";
  }
  return r;
}

// The peer takes these by position. Level 1, cleared 2, language 3 and only rate3Done set becomes
// 1 2 3 0 0 0 0 0 0 0 1.
std::vector<std::string> writeArgs(const SaveRecord& r) {
  std::vector<std::string> a = {std::to_string(r.levelID), std::to_string(r.clearedLevels),
                                std::to_string(r.languageID)};
  for (bool b : {r.musicOff, r.soundOff, r.hapticOff, r.icloudOff, r.languageDone, r.rate1Done,
                 r.rate2Done, r.rate3Done})
    a.push_back(b ? "1" : "0");
  return a;
}

// The stream closes on return, so the bytes are flushed before the peer opens the file.
void putBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The limits of int32 test the sign and full width, 0x01020304 has four different bytes and so
// shows a wrong byte order, and the two rows of alternating flags are complements, so swapped
// neighbours show up.
const std::vector<SaveRecord> kRecords = {
    {},
    {7, 12, 5, false, true, false, true, true, true, false, false},
    {INT32_MAX, INT32_MAX, INT32_MAX, true, true, true, true, true, true, true, true},
    {INT32_MIN, INT32_MIN, INT32_MIN, false, false, false, false, false, false, false, false},
    {INT32_MIN, INT32_MAX, -1, true, false, true, false, true, false, true, false},
    {0x01020304, static_cast<int32_t>(0x87654321u), 256, false, true, false, true, false, true,
     false, true},
    {1, 2, 3, false, false, false, false, false, false, false, true},
};

// 13 characters in 21 bytes, so a length counted in characters instead of bytes would be caught.
const std::string kUtf8Library = "Tomeli \xC3\x84\xC3\xB6 \xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0";

TEST_F(NrbfPeerTest, BinaryFormatterStrictlyReadsOurBytesWithTheSameValues) {
  const std::vector<NrbfIds> idTable = {defaultNrbfIds(), {"Game", 9, 5}, {kUtf8Library, 2, 1}};
  for (const NrbfIds& ids : idTable) {
    for (const SaveRecord& r : kRecords) {
      const std::string path = file("ours.dat");
      putBytes(path, encodeSaveRecord(r, ids));
      const PeerRun run = peer({"read", "--strict", path});
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(run.err, "") << ids.libraryName;
      const auto back = parsePeerJson(run.out);
      ASSERT_TRUE(back.has_value()) << run.out;
      EXPECT_EQ(*back, r) << run.out << " from " << ids.libraryName;
    }
  }
}

TEST_F(NrbfPeerTest, BinaryFormatterWritesOurBytesForOurLibraryName) {
  for (const std::string& library : {defaultNrbfIds().libraryName, kUtf8Library}) {
    for (const SaveRecord& r : kRecords) {
      const std::string path = file("peer.dat");
      std::vector<std::string> args = {"write", "--library", library, path};
      const auto values = writeArgs(r);
      args.insert(args.end(), values.begin(), values.end());
      const PeerRun run = peer(args);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const std::string theirs = slurp(path);
      // Equal bytes need the ids BinaryFormatter itself writes, here 2 and 1. Other ids, such as 9
      // and 5 in the test above, can be compared only by reading.
      const auto ours = encodeSaveRecord(r, {library, 2, 1});
      EXPECT_EQ(std::vector<uint8_t>(theirs.begin(), theirs.end()), ours) << library;
      // And the peer's file goes through our reader.
      std::string why;
      const auto back =
          decodeSaveRecord(reinterpret_cast<const uint8_t*>(theirs.data()), theirs.size(), &why);
      ASSERT_TRUE(back.has_value()) << why;
      EXPECT_EQ(*back, r);
    }
  }
}

// Our reader is never more lenient than .NET's, and never reads other values: every
// vector it accepts, BinaryFormatter reads too, member for member.
TEST_F(NrbfPeerTest, EveryVectorWeAcceptBinaryFormatterReadsWithTheSameValues) {
  // Refused vectors are skipped, so without this count a reader that refused everything would
  // pass.
  int accepted = 0;
  for (const auto& entry : fs::directory_iterator(TOMELI_SOURCE_DIR "/tests/data/nrbf")) {
    if (entry.path().extension() != ".dat") continue;
    const std::string bytes = slurp(entry.path().string());
    const auto ours = decodeSaveRecord(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!ours) continue;
    ++accepted;
    const PeerRun run = peer({"read", entry.path().string()});
    ASSERT_EQ(run.exitCode, 0) << entry.path() << ": " << run.err;
    const auto theirs = parsePeerJson(run.out);
    ASSERT_TRUE(theirs.has_value()) << run.out;
    EXPECT_EQ(*theirs, *ours) << entry.path();
  }
  EXPECT_GT(accepted, 30);
}

}  // namespace
}  // namespace tomeli
