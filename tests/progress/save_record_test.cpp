/*
 * Checks the save record codec in both directions, against the files described by vectors.json and
 * against streams it encodes itself. A small JSON parser feeds vectors(), which loads the files
 * once and shares them between the vector tests. The codec tests work out byte offsets from the
 * stream layout, then patch, cut or extend a good stream and check the verdict. Replaced
 * allocation functions count heap bytes for the whole program while a flag is set, so a test has
 * to zero the counter, arm, decode and disarm before it checks anything.
 */
#include "progress/save_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <set>
#include <stdexcept>

// Counts heap bytes while armed, so a test can show that decoding a hostile
// length or count never allocates by it.
namespace {
std::atomic<bool> gCountAllocations{false};
// Grows only while the flag is set and is not cleared by arming, so a test zeroes it first.
std::atomic<size_t> gAllocatedBytes{0};
}  // namespace

// Out of line, so the compiler does not pair the inlined malloc and free with
// the new-expressions and warn about a mismatch.
__attribute__((noinline)) void* operator new(std::size_t n) {
  // The default array forms of new call this one, so they are counted as well. Relaxed order is
  // enough, as the flag guards no other data.
  if (gCountAllocations.load(std::memory_order_relaxed)) gAllocatedBytes += n;
  // malloc(0) may return null, which would look like a failure here, so at least one byte is
  // requested.
  if (void* p = std::malloc(n != 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms too (std::stable_sort's buffer comes from them): left to the library,
// they would allocate with its allocator and free with ours.
__attribute__((noinline)) void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (gCountAllocations.load(std::memory_order_relaxed)) gAllocatedBytes += n;
  return std::malloc(n != 0 ? n : 1);
}
__attribute__((noinline)) void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace tomeli {
namespace {

// --- just enough JSON for vectors.json --------------------------------------

struct Json {
  enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
  bool b = false;
  long long n = 0;
  std::string s;
  std::vector<Json> items;         // array elements, or object values
  std::vector<std::string> keys;   // object keys, parallel to items

  // Linear search; the first of two equal keys wins. A missing key throws, so a dropped or
  // misspelt field fails the test instead of reading as zero.
  const Json& operator[](const std::string& key) const {
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key) return items[i];
    throw std::runtime_error("vectors.json: no key " + key);
  }
  bool has(const std::string& key) const {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  }
};

// Recursive descent over the text with one cursor, i_. Each helper that matches leaves the cursor
// just past what it consumed, and bad() throws with the position.
class JsonParser {
 public:
  explicit JsonParser(const std::string& text) : t_(text) {}

  Json document() {
    Json v = value();
    ws();
    if (i_ != t_.size()) bad("trailing text");
    return v;
  }

 private:
  [[noreturn]] void bad(const char* what) {
    throw std::runtime_error(std::string("vectors.json: ") + what + " at " + std::to_string(i_));
  }
  void ws() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t'))
      ++i_;
  }
  bool eat(char c) {
    ws();
    if (i_ < t_.size() && t_[i_] == c) return ++i_, true;
    return false;
  }
  void expect(char c) {
    if (!eat(c)) bad("unexpected character");
  }
  // Leaves the cursor alone on a mismatch. Near the end of the text compare() sees a shorter
  // piece, which simply does not match.
  bool word(const char* w) {
    const std::string_view sv(w);
    if (t_.compare(i_, sv.size(), sv) != 0) return false;
    i_ += sv.size();
    return true;
  }

  // Picks the kind from the first character. The three words are tried before falling through to a
  // number, where stoll throws on anything else.
  Json value() {
    ws();
    if (i_ >= t_.size()) bad("unexpected end");
    Json v;
    const char c = t_[i_];
    if (c == '{') {
      v.kind = Json::Kind::object;
      ++i_;
      // Empty objects return early, because the loop below insists on a member each time round; a
      // trailing comma is therefore an error too.
      if (eat('}')) return v;
      do {
        ws();
        v.keys.push_back(string());
        expect(':');
        v.items.push_back(value());
      } while (eat(','));
      expect('}');
    } else if (c == '[') {
      v.kind = Json::Kind::array;
      ++i_;
      if (eat(']')) return v;
      do v.items.push_back(value());
      while (eat(','));
      expect(']');
    } else if (c == '"') {
      v.kind = Json::Kind::string;
      v.s = string();
    } else if (word("true")) {
      v.kind = Json::Kind::boolean;
      v.b = true;
    } else if (word("false")) {
      v.kind = Json::Kind::boolean;
    } else if (word("null")) {
    } else {
      v.kind = Json::Kind::number;
      size_t used = 0;
      // 24 characters hold the longest long long, 20 with its sign, without copying the rest of
      // the file for each number.
      v.n = std::stoll(t_.substr(i_, 24), &used);
      i_ += used;
      // stoll stops at the point in 1.5 and returns 1, so the next character is looked at before
      // the value is accepted.
      if (i_ < t_.size() && (t_[i_] == '.' || t_[i_] == 'e' || t_[i_] == 'E'))
        bad("only integers are expected");
    }
    return v;
  }

  unsigned hex4() {
    if (i_ + 4 > t_.size()) bad("short \\u escape");
    const unsigned u = static_cast<unsigned>(std::stoul(t_.substr(i_, 4), nullptr, 16));
    i_ += 4;
    return u;
  }

  // Expects the cursor on the opening quote, so callers skip white space first. Returns the text
  // as UTF-8 with escapes resolved.
  std::string string() {
    if (i_ >= t_.size() || t_[i_] != '"') bad("string expected");
    ++i_;
    std::string out;
    for (;;) {
      if (i_ >= t_.size()) bad("unterminated string");
      const char c = t_[i_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= t_.size()) bad("unterminated escape");
      const char e = t_[i_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          unsigned cp = hex4();
          // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
          // word() call consumes the second escape's prefix, leaving hex4() its digits.
          if (cp >= 0xD800 && cp < 0xDC00 && word("\\u")) cp = 0x10000 + ((cp - 0xD800) << 10) + (hex4() - 0xDC00);
          if (cp < 0x80) {
            out += static_cast<char>(cp);
          } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
          } else if (cp < 0x10000) {
            // The top four bits go in the lead byte, then six bits in each byte after it: U+30B2
            // becomes E3 82 B2.
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
          } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
          }
          break;
        }
        default: out += e;  // \" \\ \/
      }
    }
  }

  // A reference, so the text must outlive the parser.
  const std::string& t_;
  size_t i_ = 0;
};

// --- the vectors ------------------------------------------------------------

const std::string kVectorDir = TOMELI_SOURCE_DIR "/tests/data/nrbf/";

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A value of another JSON kind reads as 0 or false, because the parser fills only the member that
// matches the kind.
SaveRecord recordFrom(const Json& v) {
  SaveRecord r;
  r.levelID = static_cast<int32_t>(v["levelID"].n);
  r.clearedLevels = static_cast<int32_t>(v["clearedLevels"].n);
  r.languageID = static_cast<int32_t>(v["languageID"].n);
  r.musicOff = v["musicOff"].b;
  r.soundOff = v["soundOff"].b;
  r.hapticOff = v["hapticOff"].b;
  r.icloudOff = v["icloudOff"].b;
  r.languageDone = v["languageDone"].b;
  r.rate1Done = v["rate1Done"].b;
  r.rate2Done = v["rate2Done"].b;
  r.rate3Done = v["rate3Done"].b;
  return r;
}

struct Vector {
  std::string file, what;
  std::vector<uint8_t> bytes;
  long long size = 0;
  // valid ones only
  SaveRecord values;
  NrbfIds ids;
};

struct Vectors {
  // tolerated: laid out otherwise than we write, read by .NET with the same meaning.
  std::vector<Vector> valid, invalid, tolerated;
};

// Reads the files on first use and keeps them for later calls. Loading happens inside a test, so
// an exception fails that test, and the next call tries again.
const Vectors& vectors() {
  static const Vectors all = [] {
    const std::string text = [] {
      const auto b = readBytes(kVectorDir + "vectors.json");
      return std::string(b.begin(), b.end());
    }();
    const Json doc = JsonParser(text).document();
    Vectors out;
    for (const char* group : {"valid", "invalid", "tolerated"}) {
      for (const Json& e : doc[group].items) {
        Vector v;
        v.file = e["file"].s;
        v.what = e["what"].s;
        v.size = e["size"].n;
        v.bytes = readBytes(kVectorDir + v.file);
        if (std::string(group) == "valid") {
          v.values = recordFrom(e["values"]);
          v.ids = {e["library"].s, static_cast<int32_t>(e["libraryId"].n),
                   static_cast<int32_t>(e["objectId"].n)};
          out.valid.push_back(std::move(v));
        } else if (std::string(group) == "tolerated") {
          // The decode test compares these values. The ids stay at their defaults, as tolerated
          // entries are not encoded again.
          v.values = recordFrom(e["values"]);
          out.tolerated.push_back(std::move(v));
        } else {
          out.invalid.push_back(std::move(v));
        }
      }
    }
    return out;
  }();
  return all;
}

// Gives the integers, then the eight flags as digits in member order: {7, 12, 5, false, true,
// false, true, true, true, false, false} prints as 7/12/5 01011100.
std::string describe(const SaveRecord& r) {
  return std::to_string(r.levelID) + "/" + std::to_string(r.clearedLevels) + "/" +
         std::to_string(r.languageID) + " " + std::to_string(r.musicOff) +
         std::to_string(r.soundOff) + std::to_string(r.hapticOff) + std::to_string(r.icloudOff) +
         std::to_string(r.languageDone) + std::to_string(r.rate1Done) +
         std::to_string(r.rate2Done) + std::to_string(r.rate3Done);
}

TEST(NrbfVectors, EveryDatFileIsListedAndHasItsStatedSize) {
  std::set<std::string> listed;
  for (const auto* group : {&vectors().valid, &vectors().invalid, &vectors().tolerated})
    for (const Vector& v : *group) {
      listed.insert(v.file);
      EXPECT_EQ(static_cast<long long>(v.bytes.size()), v.size) << v.file;
    }
  // An empty group would let the loops in the later tests pass without checking a thing.
  ASSERT_FALSE(vectors().valid.empty());
  ASSERT_FALSE(vectors().invalid.empty());
  ASSERT_FALSE(vectors().tolerated.empty());
  for (const auto& entry : std::filesystem::directory_iterator(kVectorDir))
    if (entry.path().extension() == ".dat") {
      EXPECT_TRUE(listed.count(entry.path().filename().string()))
          << entry.path().filename() << " is not in vectors.json";
    }
}

TEST(NrbfVectors, ValidAndToleratedFilesDecodeToTheirValues) {
  std::vector<Vector> all = vectors().valid;
  all.insert(all.end(), vectors().tolerated.begin(), vectors().tolerated.end());
  for (const Vector& v : all) {
    std::string why;
    const auto r = decodeSaveRecord(v.bytes.data(), v.bytes.size(), &why);
    ASSERT_TRUE(r.has_value()) << v.file << ": " << why;
    EXPECT_EQ(describe(*r), describe(v.values)) << v.file;
    EXPECT_EQ(*r, v.values) << v.file;
  }
}

// BinaryFormatter's own output, and the hand-built files laid out the same
// way, come out of our writer byte for byte given the same name and ids.
TEST(NrbfVectors, EncodingValidValuesWithTheirIdsReproducesTheFile) {
  for (const Vector& v : vectors().valid)
    EXPECT_EQ(encodeSaveRecord(v.values, v.ids), v.bytes) << v.file;
}

// Read or refused, no file costs an allocation.
TEST(NrbfVectors, ToleratedFilesDecodeWithoutAllocating) {
  for (const Vector& v : vectors().tolerated) {
    // The checks come after disarming, since GoogleTest's own strings would otherwise be counted.
    // No reason string is passed, so none can allocate.
    gAllocatedBytes = 0;
    gCountAllocations = true;
    const auto r = decodeSaveRecord(v.bytes.data(), v.bytes.size());
    gCountAllocations = false;
    EXPECT_TRUE(r.has_value()) << v.file;
    EXPECT_EQ(gAllocatedBytes.load(), 0u) << v.file;
  }
}

TEST(NrbfVectors, InvalidFilesAreRejectedWithoutAllocatingByTheirCounts) {
  for (const Vector& v : vectors().invalid) {
    std::string why;
    why.reserve(256);  // the reason must not show up as the decoder's allocation
    gAllocatedBytes = 0;
    gCountAllocations = true;
    const auto r = decodeSaveRecord(v.bytes.data(), v.bytes.size(), &why);
    gCountAllocations = false;
    EXPECT_FALSE(r.has_value()) << v.file << " (" << v.what << ") decoded";
    EXPECT_FALSE(why.empty()) << v.file;
    EXPECT_EQ(gAllocatedBytes.load(), 0u) << v.file;
  }
}

// --- our own writer ---------------------------------------------------------

const SaveRecord kAllTrue{1, 2, 3, true, true, true, true, true, true, true, true};

// Covers both ends of the Int32 range, negative numbers, and 0x01020304, whose four different
// bytes show up an encoder and decoder that disagree on byte order.
const std::vector<SaveRecord> kRecords = {
    {},
    {7, 12, 5, false, true, false, true, true, true, false, false},
    {INT32_MAX, INT32_MIN, INT32_MAX, false, false, false, false, false, false, false, false},
    {INT32_MIN, INT32_MAX, -1, true, true, true, true, true, true, true, true},
    {0x01020304, static_cast<int32_t>(0x87654321u), 256, true, false, true, false, true, false,
     true, false},
    {-1, 0, 11, false, true, false, true, false, true, false, true},
};

// The length prefix holds seven bits a byte, low bits first: 127 is 7F, while 128 needs 80 01. The
// names also cover the empty string, multi-byte UTF-8 and the longest allowed size.
std::vector<NrbfIds> idTable() {
  return {defaultNrbfIds(),
          {"", 1, 1},
          {"Game", INT32_MAX, INT32_MAX},
          {"Spiel \xC3\x84\xC3\xB6 \xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0", 9, 5},
          {std::string(127, 'a'), 3, 4},   // one-byte length prefix, largest
          {std::string(128, 'b'), 3, 4},   // two-byte length prefix, smallest
          {std::string(kMaxLibraryNameBytes, 'c'), 2, 1}};
}

TEST(SaveRecordCodec, RoundTripsEveryRecordWithEveryNameAndIds) {
  for (const NrbfIds& ids : idTable())
    for (const SaveRecord& r : kRecords) {
      const auto bytes = encodeSaveRecord(r, ids);
      std::string why;
      const auto back = decodeSaveRecord(bytes, &why);
      ASSERT_TRUE(back.has_value()) << describe(r) << " lib size " << ids.libraryName.size()
                                    << ": " << why;
      EXPECT_EQ(*back, r) << describe(r);
    }
}

TEST(SaveRecordCodec, EachMemberLandsInItsOwnPlace) {
  // One member set at a time, so two swapped members cannot both pass.
  bool SaveRecord::*bools[] = {&SaveRecord::musicOff,     &SaveRecord::soundOff,
                               &SaveRecord::hapticOff,    &SaveRecord::icloudOff,
                               &SaveRecord::languageDone, &SaveRecord::rate1Done,
                               &SaveRecord::rate2Done,    &SaveRecord::rate3Done};
  const auto base = encodeSaveRecord({});
  // Three Int32 and eight one-byte Booleans make 12 + 8 = 20 bytes; the extra 1 is the closing
  // record.
  const size_t values = base.size() - 1 - 20;  // eleven values, then MessageEnd
  for (size_t i = 0; i < 8; ++i) {
    SaveRecord r;
    r.*bools[i] = true;
    auto expected = base;
    // The Booleans follow the 12 bytes of integers, in the order of the array above.
    expected[values + 12 + i] = 1;
    EXPECT_EQ(encodeSaveRecord(r), expected) << "bool " << i;
  }
  SaveRecord ints;
  ints.levelID = 0x11, ints.clearedLevels = 0x2200, ints.languageID = 0x330000;
  auto expected = base;
  // Integers are little-endian. 0x2200 puts 0x22 in the second byte of the value at offset 4, so
  // at 5; 0x330000 puts 0x33 in the third byte of the value at 8, so at 10.
  expected[values + 0] = 0x11, expected[values + 5] = 0x22, expected[values + 10] = 0x33;
  EXPECT_EQ(encodeSaveRecord(ints), expected);
}

TEST(SaveRecordCodec, DefaultIdsAreAnAssemblyNameWithLibraryTwoAndObjectOne) {
  const NrbfIds ids = defaultNrbfIds();
  EXPECT_EQ(ids.libraryId, 2);
  EXPECT_EQ(ids.objectId, 1);
  EXPECT_EQ(ids.libraryName.find("Tomeli, Version="), 0u);
  EXPECT_NE(ids.libraryName.find(", Culture=neutral, PublicKeyToken=null"), std::string::npos);
}

TEST(SaveRecordCodec, WriterRefusesIdsNoReaderWouldAccept) {
  // Ids must be positive and the name valid UTF-8 within the size limit. An empty vector is how
  // the encoder reports a refusal.
  const std::vector<NrbfIds> bad = {
      {"Game", 0, 1},
      {"Game", -2, 1},
      {"Game", 2, 0},
      {"Game", 2, INT32_MIN},
      {"G\xFF", 2, 1},                      // not UTF-8
      {"G\xC0\x80", 2, 1},                  // overlong NUL
      {"G\xED\xA0\x80", 2, 1},              // a surrogate
      {"G\xE3\x82", 2, 1},                  // cut short
      {std::string(kMaxLibraryNameBytes + 1, 'x'), 2, 1},
  };
  for (const NrbfIds& ids : bad)
    EXPECT_TRUE(encodeSaveRecord(kAllTrue, ids).empty())
        << ids.libraryName.size() << " " << ids.libraryId << " " << ids.objectId;
}

// Every prefix of a good stream is a truncated file.
TEST(SaveRecordCodec, EveryTruncationIsRejected) {
  const auto bytes = encodeSaveRecord(kAllTrue, {"Game", 2, 1});
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::string why;
    EXPECT_FALSE(decodeSaveRecord(bytes.data(), n, &why).has_value()) << n;
    EXPECT_FALSE(why.empty()) << n;
  }
  // A null pointer must be turned down whatever size comes with it.
  EXPECT_FALSE(decodeSaveRecord(nullptr, 0).has_value());
  EXPECT_FALSE(decodeSaveRecord(nullptr, 12).has_value());
}

// Outside the library name, the HeaderId and the values, every byte of the
// stream is fixed by the layout: changing any of them must be caught.
TEST(SaveRecordCodec, ChangingAnyStructuralByteIsRejected) {
  const std::string lib = "Game";
  // Default values encode as zero bytes, so a flipped value byte is non-zero and the record has to
  // differ from SaveRecord{}.
  const auto good = encodeSaveRecord({}, {lib, 2, 1});
  // The header takes 17 bytes: a type byte, RootId at 1, HeaderId at 5, and the major and minor
  // version at 9 and 13.
  const size_t headerIdBegin = 5, headerIdEnd = 9;
  // After the header come a type byte and a four-byte library id, then one length byte, so the
  // name starts at 23.
  const size_t libBegin = 17 + 5 + 1, libEnd = libBegin + lib.size();
  const size_t valuesBegin = good.size() - 1 - 20, valuesEnd = good.size() - 1;
  for (size_t at = 0; at < good.size(); ++at) {
    for (uint8_t flip : {0x01, 0x02, 0x80, 0xFF}) {
      auto bytes = good;
      bytes[at] ^= flip;
      const auto r = decodeSaveRecord(bytes);
      // A name byte may change as long as it stays ASCII. Setting the top bit of a single byte
      // breaks UTF-8: G becomes C7, a lead byte with no continuation byte behind it.
      const bool free = (at >= headerIdBegin && at < headerIdEnd) ||
                        (at >= libBegin && at < libEnd && (bytes[at] & 0x80) == 0);
      const bool value = at >= valuesBegin && at < valuesEnd;
      if (free) {
        EXPECT_TRUE(r.has_value()) << "byte " << at << " ^ " << int(flip);
      } else if (value) {
        // An Int32 byte changes a value; any non-zero Boolean byte reads as true.
        ASSERT_TRUE(r.has_value()) << "byte " << at;
        EXPECT_NE(*r, SaveRecord{}) << "byte " << at;
      } else if (at >= 13 && at < 17) {
        // The minor version: any.
        EXPECT_TRUE(r.has_value()) << "byte " << at;
      } else {
        // Name bytes that are no longer ASCII land here too, and must be refused like the fixed
        // bytes.
        EXPECT_FALSE(r.has_value()) << "byte " << at << " ^ " << int(flip);
      }
    }
  }
}

// Works on its own copy, so the good stream can be reused. The erase comes first and the insert
// uses the same offset, so a replacement is an erase and an insert in one call.
std::vector<uint8_t> splice(std::vector<uint8_t> b, size_t at, size_t erase,
                            std::initializer_list<uint8_t> insert) {
  b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
          b.begin() + static_cast<std::ptrdiff_t>(at + erase));
  b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), insert);
  return b;
}

// Cases the vectors leave out, judged as `nrbf-peer read --strict` judges them
// where it accepts, and by [MS-NRBF] where BinaryFormatter is looser.
TEST(SaveRecordCodec, LayoutDetailsBeyondTheVectors) {
  const SaveRecord mid{7, 12, 5, false, true, false, true, true, true, false, false};
  const auto good = encodeSaveRecord(mid, {"Game", 2, 1});
  const size_t classAt = 17 + 5 + 1 + 4;  // record type of the class record
  // The class record starts with its type byte and a four-byte object id.
  const size_t classNameLength = classAt + 5;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool accepted;
  };
  // 8A 00 and 8A 80 80 80 00 both spell 10: the low seven bits of 8A, then zeros. Nested splices
  // swap four bytes for four, so offsets taken from the good stream still hold. good.size() - 25
  // is the class record's copy of the library id, with 4 id bytes, 20 value bytes and 1 end byte
  // left. In the cut-short case a length of 9 makes the name swallow eight bytes of the class
  // record.
  const std::vector<Case> cases = {
      {"non-minimal length prefix 8A 00", splice(good, classNameLength, 1, {0x8A, 0x00}), true},
      {"five-byte length prefix", splice(good, classNameLength, 1, {0x8A, 0x80, 0x80, 0x80, 0x00}),
       true},
      {"library name not UTF-8", splice(good, 17 + 5, 5, {0x02, 'G', 0xFF}), false},
      {"library id 0 in both places",
       splice(splice(good, 18, 4, {0, 0, 0, 0}), good.size() - 25, 4, {0, 0, 0, 0}), false},
      {"object id and RootId 0",
       splice(splice(good, 1, 4, {0, 0, 0, 0}), classAt + 1, 4, {0, 0, 0, 0}), false},
      {"object id and RootId -5",
       splice(splice(good, 1, 4, {0xFB, 0xFF, 0xFF, 0xFF}), classAt + 1, 4,
              {0xFB, 0xFF, 0xFF, 0xFF}),
       false},
      {"a second BinaryLibrary", splice(good, classAt, 0, {0x0C, 3, 0, 0, 0, 1, 'X'}), true},
      {"a second BinaryLibrary with id 0", splice(good, classAt, 0, {0x0C, 0, 0, 0, 0, 1, 'X'}),
       false},
      {"a second BinaryLibrary cut short", splice(good, classAt, 0, {0x0C, 3, 0, 0, 0, 9, 'X'}),
       false},
      {"a BinaryLibrary whose name is not UTF-8 after the values",
       splice(good, good.size() - 1, 0, {0x0C, 3, 0, 0, 0, 1, 0xFF}), false},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto r = decodeSaveRecord(c.bytes, &why);
    EXPECT_EQ(r.has_value(), c.accepted) << c.what << ": " << why;
    if (r) {
      // Being accepted is not enough: the odd layout must still give the same values.
      EXPECT_EQ(*r, mid) << c.what;
    }
  }
}

}  // namespace
}  // namespace tomeli
