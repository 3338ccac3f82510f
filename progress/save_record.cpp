/*
 * Turns a SaveRecord into one binary stream and back. Encoding checks the ids, adds up the size
 * and appends the records in a fixed order; decoding walks the same order with a bounds-checked
 * cursor, stops at the first mismatch and leaves the reason in the caller's string. Both
 * directions share one member table whose first three entries are Int32 and the rest Boolean, so
 * the table, the type lookup and the value lists in encoder and decoder must change together. The
 * decoder fills a local record and hands it over only after the end marker, so a rejected stream
 * leaves no partial result.
 */
#include "progress/save_record.h"

#include <array>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string_view>

namespace tomeli {
namespace {

// RecordTypeEnum, BinaryTypeEnum and PrimitiveTypeEnum values of [MS-NRBF].
constexpr uint8_t kSerializedStreamHeader = 0x00;
constexpr uint8_t kClassWithMembersAndTypes = 0x05;
constexpr uint8_t kMessageEnd = 0x0B;
constexpr uint8_t kBinaryLibrary = 0x0C;
constexpr uint8_t kBinaryTypePrimitive = 0;
constexpr uint8_t kPrimitiveBoolean = 1;
constexpr uint8_t kPrimitiveInt32 = 8;

// BinaryFormatter always writes HeaderId -1; readers ignore it.
constexpr int32_t kHeaderId = -1;
constexpr int32_t kMajorVersion = 1;
constexpr int32_t kMinorVersion = 0;

constexpr std::string_view kClassName = "dataHolder";
constexpr size_t kMemberCount = 11;
constexpr size_t kIntMemberCount = 3;
// The position in this table is a member's identity in the decoder: it selects the type and the
// field to fill. The entries are string literals, so data() is NUL-terminated and can be passed to
// %s, which does not hold for a string_view cut from the input.
constexpr std::array<std::string_view, kMemberCount> kMemberNames = {
    "levelID",      "clearedLevels", "languageID", "musicOff",
    "soundOff",     "hapticOff",     "icloudOff",  "languageDone",
    "rate1Done",    "rate2Done",     "rate3Done"};

// `member` is an index into kMemberNames, not a position in the file: 0 to 2 are Int32, 3 to 10
// Boolean.
constexpr uint8_t primitiveTypeOf(size_t member) {
  return member < kIntMemberCount ? kPrimitiveInt32 : kPrimitiveBoolean;
}

// Strict UTF-8, as .NET decodes the library name: no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool isValidUtf8(const uint8_t* p, size_t n) {
  size_t i = 0;
  while (i < n) {
    const uint8_t b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t extra;
    // `min` is the smallest code point that needs a sequence of this length; anything below it was
    // encoded overlong.
    uint32_t cp, min;
    if ((b & 0xE0) == 0xC0) {
      extra = 1, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, cp = b & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // n - i still counts the lead byte, so a sequence needs extra + 1 bytes. A three-byte lead
    // with two bytes left has extra = 2, and 2 <= 2 rejects it before the loop could read past the
    // end.
    if (n - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Needs the complete code point, so it follows the loop. C0 80 decodes to 0, below min 0x80,
    // and is overlong; ED A0 80 decodes to 0xD800, a surrogate.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

void putByte(std::vector<uint8_t>& out, uint8_t b) { out.push_back(b); }

void putInt32(std::vector<uint8_t>& out, int32_t v) {
  // Going through unsigned keeps the bit pattern, lowest byte first: 1 becomes 01 00 00 00 and -1
  // becomes FF FF FF FF.
  const auto u = static_cast<uint32_t>(v);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(u >> shift));
}

// LengthPrefixedString: 7-bit varint byte count, then the UTF-8 bytes.
void putString(std::vector<uint8_t>& out, std::string_view s) {
  // The low seven bits go first, with the top bit set while more follow. A length of 300 (0x12C)
  // is written as AC 02: the cast keeps 0xAC of 0x1AC, then 300 >> 7 leaves 2.
  auto n = static_cast<uint32_t>(s.size());
  while (n >= 0x80) {
    out.push_back(static_cast<uint8_t>(n | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<uint8_t>(n));
  out.insert(out.end(), s.begin(), s.end());
}

// Mirrors the loop in putString, so 127 takes one byte and 128 takes two.
size_t varintSize(size_t n) {
  size_t bytes = 1;
  while (n >= 0x80) n >>= 7, ++bytes;
  return bytes;
}

// A cursor that never reads past the end. Every failure goes through fail(),
// so the reason string is only ever built on the rejection path.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size, std::string* why)
      : p_(data), end_(data + size), why_(why) {}

  size_t remaining() const { return static_cast<size_t>(end_ - p_); }

#if defined(__GNUC__)
  // The implicit `this` counts as argument 1, so the format is argument 2 and its values start at
  // 3.
  __attribute__((format(printf, 2, 3)))
#endif
  bool fail(const char* fmt, ...) {
    if (why_ != nullptr) {
      char buf[200];
      va_list args;
      va_start(args, fmt);
      std::vsnprintf(buf, sizeof buf, fmt, args);
      va_end(args);
      *why_ = buf;
    }
    // The constant false lets a caller report and reject in one statement. A message that does not
    // fit the buffer is cut by vsnprintf, which still terminates it.
    return false;
  }

  bool byte(uint8_t& v, const char* what) {
    if (remaining() < 1) return fail("truncated in %s", what);
    v = *p_++;
    return true;
  }

  bool int32(int32_t& v, const char* what) {
    if (remaining() < 4) return fail("truncated in %s", what);
    // Built byte by byte, so neither the host's byte order nor the alignment of p_ matters. The
    // bytes are widened to uint32_t first, because shifting a promoted int by 24 could reach its
    // sign bit.
    const uint32_t u = uint32_t{p_[0]} | uint32_t{p_[1]} << 8 | uint32_t{p_[2]} << 16 |
                       uint32_t{p_[3]} << 24;
    p_ += 4;
    v = static_cast<int32_t>(u);
    return true;
  }

  // The length is checked against the bytes left before anything else uses it.
  bool string(std::string_view& s, const char* what) {
    // Five groups of seven bits can hold 35 bits, so a 32-bit total could lose the top ones and
    // let a huge length pass as a small one.
    uint64_t length = 0;
    for (int i = 0;; ++i) {
      if (i == 5) return fail("%s: length prefix longer than 5 bytes", what);
      uint8_t b = 0;
      if (!byte(b, what)) return false;
      length |= uint64_t{b & 0x7Fu} << (7 * i);
      if ((b & 0x80) == 0) break;
    }
    if (length > INT32_MAX) return fail("%s: length %llu above Int32 range", what,
                                        static_cast<unsigned long long>(length));
    if (length > remaining())
      return fail("truncated in %s (length %llu, %zu bytes left)", what,
                  static_cast<unsigned long long>(length), remaining());
    // The view points into the input and copies nothing, so it is valid only as long as the
    // caller's buffer.
    s = std::string_view(reinterpret_cast<const char*>(p_), static_cast<size_t>(length));
    p_ += length;
    return true;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  std::string* why_;
};

// A name from the file, cut short and made printable for a log line.
struct Shown {
  // Room for 32 characters, three dots and the terminator. The text lives inside the object, so a
  // temporary Shown lasts just until the fail() call that prints it has returned.
  char text[36];
  explicit Shown(std::string_view s) {
    size_t n = 0;
    for (; n < s.size() && n < 32; ++n) {
      const char c = s[n];
      text[n] = (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    if (s.size() > 32) text[n++] = '.', text[n++] = '.', text[n++] = '.';
    text[n] = '\0';
  }
};

// One BinaryLibrary record after its type byte; `id` is the library's id.
bool readLibrary(Reader& in, int32_t& id) {
  std::string_view name;
  if (!in.int32(id, "library record")) return false;
  if (id <= 0) return in.fail("library id %d, not positive", id);
  if (!in.string(name, "library name")) return false;
  if (!isValidUtf8(reinterpret_cast<const uint8_t*>(name.data()), name.size()))
    return in.fail("library name is not UTF-8");
  return true;
}

// The layout .NET writes, read as leniently as .NET reads it where the meaning stays the
// same: any minor version, library records anywhere before the class record uses them
// (and after the values), the members in any order (matched by name, each once), any
// non-zero Boolean byte as true, and nothing read past MessageEnd.
bool decodeInto(Reader& in, SaveRecord& out) {
  uint8_t type = 0;
  int32_t rootId = 0, headerId = 0, major = 0, minor = 0;

  // Tested apart from the header read so that a zero-length file is reported as empty and not as
  // truncated.
  if (in.remaining() == 0) return in.fail("empty stream");
  if (!in.byte(type, "header")) return false;
  if (type != kSerializedStreamHeader)
    return in.fail("first record type 0x%02X, not 0x00 SerializedStreamHeader", type);
  if (!in.int32(rootId, "header") || !in.int32(headerId, "header") ||
      !in.int32(major, "header") || !in.int32(minor, "header"))
    return false;
  if (major != kMajorVersion) return in.fail("header major version %d, not 1", major);

  // The library records before the class record; read again once the class names its
  // library, so that no count from the file decides what is kept.
  const Reader libraries = in;
  int32_t libraryId = 0;
  for (;;) {
    if (!in.byte(type, "class record")) return false;
    if (type == kClassWithMembersAndTypes) break;
    if (type != kBinaryLibrary)
      return in.fail("record type 0x%02X, not 0x05 ClassWithMembersAndTypes", type);
    if (!readLibrary(in, libraryId)) return false;
  }

  int32_t objectId = 0, memberCount = 0, classLibraryId = 0;
  std::string_view name;
  if (!in.int32(objectId, "class record")) return false;
  if (objectId <= 0) return in.fail("object id %d, not positive", objectId);
  if (objectId != rootId)
    return in.fail("RootId %d is not the class record's ObjectId %d", rootId, objectId);
  if (!in.string(name, "class name")) return false;
  if (name != kClassName) return in.fail("class name '%s', not 'dataHolder'", Shown(name).text);
  if (!in.int32(memberCount, "member count")) return false;
  // Once the count is known to be exactly ours, the loops below can run on the constant and the
  // fixed arrays are large enough.
  if (memberCount != static_cast<int32_t>(kMemberCount))
    return in.fail("MemberCount %d, not 11", memberCount);
  // member[i]: which of our members the file's i-th member is.
  std::array<size_t, kMemberCount> member{};
  // Eleven names, each known and none repeated, must cover all eleven members. That is why no
  // later check for a missing member is needed.
  std::array<bool, kMemberCount> seen{};
  for (size_t i = 0; i < kMemberCount; ++i) {
    if (!in.string(name, "member names")) return false;
    size_t m = 0;
    while (m < kMemberCount && name != kMemberNames[m]) ++m;
    if (m == kMemberCount) return in.fail("member %zu is '%s', not one of ours", i + 1, Shown(name).text);
    if (seen[m]) return in.fail("member '%s' named twice", kMemberNames[m].data());
    seen[m] = true;
    member[i] = m;
  }
  for (size_t i = 0; i < kMemberCount; ++i) {
    if (!in.byte(type, "BinaryTypeEnums")) return false;
    if (type != kBinaryTypePrimitive)
      return in.fail("%s: BinaryTypeEnum %u, not 0 Primitive", kMemberNames[member[i]].data(), type);
  }
  for (size_t i = 0; i < kMemberCount; ++i) {
    if (!in.byte(type, "PrimitiveTypeEnums")) return false;
    // The expected type follows the member named at this position. If the file lists musicOff
    // first, its first type byte must be Boolean.
    if (type != primitiveTypeOf(member[i]))
      return in.fail("%s: PrimitiveTypeEnum %u, not %u", kMemberNames[member[i]].data(), type,
                     primitiveTypeOf(member[i]));
  }
  if (!in.int32(classLibraryId, "class record's library id")) return false;
  bool named = false;
  // Replays records that the first loop already accepted, so the results of byte() and
  // readLibrary() need no check. It ends at a matching id or at the class record's type byte. With
  // libraries 2 and 5 and a class that refers to 5, the second turn matches; with no library
  // record at all the first turn breaks and the stream is rejected.
  for (Reader again = libraries; !named;) {
    again.byte(type, "library record");
    if (type != kBinaryLibrary) break;
    readLibrary(again, libraryId);
    named = libraryId == classLibraryId;
  }
  if (!named)
    return in.fail("class record refers to library %d, which no BinaryLibrary record before it named",
                   classLibraryId);

  SaveRecord r;
  int32_t* const ints[kIntMemberCount] = {&r.levelID, &r.clearedLevels, &r.languageID};
  // Indexed by m - kIntMemberCount, so these must stand in the order of kMemberNames: rate3Done is
  // member 10 and slot 7.
  bool* const bools[kMemberCount - kIntMemberCount] = {
      &r.musicOff,     &r.soundOff,  &r.hapticOff, &r.icloudOff,
      &r.languageDone, &r.rate1Done, &r.rate2Done, &r.rate3Done};
  for (size_t i = 0; i < kMemberCount; ++i) {
    // Values arrive in the order the file named the members, so the destination comes from
    // member[i] and not from i.
    const size_t m = member[i];
    if (m < kIntMemberCount) {
      if (!in.int32(*ints[m], kMemberNames[m].data())) return false;
    } else {
      uint8_t b = 0;
      if (!in.byte(b, kMemberNames[m].data())) return false;
      *bools[m - kIntMemberCount] = b != 0;
    }
  }

  // Each further library record uses up at least six bytes (type, id, length prefix), so the loop
  // ends at MessageEnd, at a bad record or when the input runs out.
  for (;;) {
    if (!in.byte(type, "MessageEnd")) return false;
    if (type == kMessageEnd) break;
    if (type != kBinaryLibrary)
      return in.fail("record type 0x%02X after the values, not 0x0B MessageEnd", type);
    if (!readLibrary(in, libraryId)) return false;
  }
  // Whatever follows MessageEnd is not part of the message, as .NET never reads it.
  out = r;
  return true;
}

}  // namespace

NrbfIds defaultNrbfIds() {
  return {"Tomeli, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null", 2, 1};
}

std::vector<uint8_t> encodeSaveRecord(const SaveRecord& r, const NrbfIds& ids) {
  const std::string& lib = ids.libraryName;
  // Checked before anything is written, so a caller gets a whole stream or an empty vector. The
  // ids must be positive because decodeInto rejects others.
  if (ids.libraryId <= 0 || ids.objectId <= 0 || lib.size() > kMaxLibraryNameBytes ||
      !isValidUtf8(reinterpret_cast<const uint8_t*>(lib.data()), lib.size()))
    return {};

  // 17 is a type byte and four Int32s; each 5 is a type byte and an id; the 1 is the length prefix
  // of the ten-letter class name; the 4 is the member count.
  size_t size = 17 + 5 + varintSize(lib.size()) + lib.size() + 5 + 1 + kClassName.size() + 4;
  for (std::string_view m : kMemberNames) size += varintSize(m.size()) + m.size();
  // Two type bytes per member, the library id, the values and the end byte: 22 + 4 + 12 + 8 + 1 =
  // 47. The sum only feeds reserve(), so it affects allocation and not the output.
  size += 2 * kMemberCount + 4 + 4 * kIntMemberCount + (kMemberCount - kIntMemberCount) + 1;

  std::vector<uint8_t> out;
  out.reserve(size);
  putByte(out, kSerializedStreamHeader);
  putInt32(out, ids.objectId);  // RootId
  putInt32(out, kHeaderId);
  putInt32(out, kMajorVersion);
  putInt32(out, kMinorVersion);

  putByte(out, kBinaryLibrary);
  putInt32(out, ids.libraryId);
  putString(out, lib);

  putByte(out, kClassWithMembersAndTypes);
  putInt32(out, ids.objectId);
  putString(out, kClassName);
  putInt32(out, static_cast<int32_t>(kMemberCount));
  for (std::string_view m : kMemberNames) putString(out, m);
  // The two type lists are separate runs, all eleven BinaryTypeEnums and then all eleven
  // PrimitiveTypeEnums, not pairs per member.
  for (size_t m = 0; m < kMemberCount; ++m) putByte(out, kBinaryTypePrimitive);
  for (size_t m = 0; m < kMemberCount; ++m) putByte(out, primitiveTypeOf(m));
  putInt32(out, ids.libraryId);

  putInt32(out, r.levelID);
  putInt32(out, r.clearedLevels);
  putInt32(out, r.languageID);
  // Values carry no tag of their own, so this order must match the names written above.
  for (bool b : {r.musicOff, r.soundOff, r.hapticOff, r.icloudOff, r.languageDone, r.rate1Done,
                 r.rate2Done, r.rate3Done})
    putByte(out, b ? 1 : 0);

  putByte(out, kMessageEnd);
  return out;
}

std::optional<SaveRecord> decodeSaveRecord(const uint8_t* data, size_t size, std::string* why) {
  if (data == nullptr && size != 0) {
    if (why != nullptr) *why = "no data";
    return std::nullopt;
  }
  // Gives the cursor a real address for a null pointer with size 0, which is then rejected as an
  // empty stream like any other empty input.
  static const uint8_t kNothing = 0;
  Reader in(data != nullptr ? data : &kNothing, size, why);
  SaveRecord r;
  if (!decodeInto(in, r)) return std::nullopt;
  return r;
}

std::optional<SaveRecord> decodeSaveRecord(std::span<const uint8_t> bytes, std::string* why) {
  return decodeSaveRecord(bytes.data(), bytes.size(), why);
}

}  // namespace tomeli
