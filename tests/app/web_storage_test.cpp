// The browser's save folder: plain file code, tested natively with a stand-in for the
// page's storage that records what it was handed, in order.
#include "app/web/web_storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "play/temp_folder.h"
#include "progress/save_file.h"
#include "progress/save_record.h"

namespace {
struct Put {
  std::string name;
  std::vector<uint8_t> bytes;
  bool keep;
};
// Global because the storage hook is a free C function with no fixture to reach; SetUp empties it
// so that one test's calls don't count in the next.
std::vector<Put> stored;
}  // namespace

// Copies the bytes, so a test can compare them after the caller's buffer is gone.
extern "C" void tomeli_js_storage_put(const char* name, const uint8_t* bytes, int size, int keep) {
  stored.push_back({name, std::vector<uint8_t>(bytes, bytes + size), keep != 0});
}

namespace tomeli::web {
namespace {

class WebStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stored.clear();
    ASSERT_FALSE(dir.path().empty());
  }
  // A failed ASSERT here leaves only this helper; the test calling it runs on, already marked as
  // failed.
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(writeFileAtomically(dir.path() + "/" + name, bytes));
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir.path() + "/" + name); }
  // Must stay declared before `storage`, whose initializer reads its path: members are built in
  // declaration order.
  TempFolder dir{"tomeli-web"};
  WebStorage storage{dir.path()};
};

TEST_F(WebStorageTest, AReadableRecordStaysWhereItIsAndNothingIsStoredAgain) {
  SaveRecord r;
  r.levelID = 4;
  write("pavroth_tomeli.dat", encodeSaveRecord(r));
  // Takes the files now in the folder as already stored, which is why persist() below finds 0 to
  // send.
  storage.rememberStored();
  EXPECT_EQ(storage.keepAsideUnreadable("pavroth_tomeli.dat"), "");
  EXPECT_EQ(storage.persist(), 0);
  EXPECT_TRUE(stored.empty());
  EXPECT_TRUE(exists("pavroth_tomeli.dat"));
}

TEST_F(WebStorageTest, UnreadableRecordsAreKeptAsideFirstUnderNamesOfTheirOwn) {
  const std::vector<uint8_t> junk{1, 2, 3}, more(70 * 1024, 0);  // the second is past any save's size
  // Occupies the first name for a copy, so the next copy has to become "-2" and this one survives.
  write("pavroth_tomeli.dat.unreadable", {9});  // kept aside at an earlier start
  write("pavroth_tomeli.dat", junk);
  storage.rememberStored();
  EXPECT_EQ(storage.keepAsideUnreadable("pavroth_tomeli.dat"), "pavroth_tomeli.dat.unreadable-2");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, "pavroth_tomeli.dat.unreadable-2");
  EXPECT_EQ(stored[0].bytes, junk);
  EXPECT_TRUE(stored[0].keep);
  EXPECT_FALSE(exists("pavroth_tomeli.dat"));
  // The game's next save takes the old name; the copies aside are not sent again.
  write("pavroth_tomeli.dat", encodeSaveRecord(SaveRecord{}));
  // Counts the new save alone: "-2" was handed over when it was set aside, and the older copy was
  // there at rememberStored().
  EXPECT_EQ(storage.persist(), 1);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].name, "pavroth_tomeli.dat");
  EXPECT_FALSE(stored[1].keep);

  write("pavroth_tomeli.dat", more);
  EXPECT_EQ(storage.keepAsideUnreadable("pavroth_tomeli.dat"), "pavroth_tomeli.dat.unreadable-3");
  EXPECT_EQ(stored.back().bytes.size(), more.size());
  EXPECT_EQ(storage.keepAsideUnreadable("pavroth_tomeli.dat"), "") << "nothing left to keep aside";
}

TEST_F(WebStorageTest, OnlyChangedFilesAreStoredAndNeverATemporaryOne) {
  write("pavroth_tomeli.dat", {1});
  write("marks.dat", {2});
  storage.rememberStored();
  EXPECT_EQ(storage.persist(), 0);
  // Still one byte long, so comparing sizes alone would miss this change.
  write("pavroth_tomeli.dat", {3});
  write("pavroth_tomeli.dat.tmp.12.0", {4});
  EXPECT_EQ(storage.persist(), 1);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, "pavroth_tomeli.dat");
  EXPECT_EQ(stored[0].bytes, std::vector<uint8_t>{3});
  // The persist() before this also updated what counts as stored, so {3} isn't sent twice.
  EXPECT_EQ(storage.persist(), 0);
}

}  // namespace
}  // namespace tomeli::web
