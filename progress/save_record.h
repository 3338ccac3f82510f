// The save record `dataHolder` as one [MS-NRBF] stream, the layout .NET's
// BinaryFormatter writes for it: header, BinaryLibrary, ClassWithMembersAndTypes,
// the eleven values, MessageEnd. Standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tomeli {

// The eleven stored members, in file order.
struct SaveRecord {
  int32_t levelID = 0, clearedLevels = 0, languageID = 0;
  bool musicOff = false, soundOff = false, hapticOff = false, icloudOff = false,
       languageDone = false, rate1Done = false, rate2Done = false, rate3Done = false;
  bool operator==(const SaveRecord&) const = default;
};

// Free choices of the stream: the library (assembly) name the class record
// refers to, the library record's id and the root object's id.
struct NrbfIds {
  std::string libraryName;
  int32_t libraryId;
  int32_t objectId;
};

// "Tomeli, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null", library 2, object 1.
NrbfIds defaultNrbfIds();

// Empty when the ids cannot make a readable stream: a non-positive id, or a
// library name that is not UTF-8 or longer than kMaxLibraryNameBytes.
std::vector<uint8_t> encodeSaveRecord(const SaveRecord& record,
                                      const NrbfIds& ids = defaultNrbfIds());

// Generous for an assembly name, and keeps every stream we write far below
// the save file's read cap, so whatever we save can be loaded again.
constexpr size_t kMaxLibraryNameBytes = 4096;

// Accepts the save file's layout (any library name, any positive ids, RootId
// equal to the class record's id) and what .NET's reader accepts with the same
// meaning: any minor version, further library records, the members in another
// order, any non-zero Boolean byte as true, bytes after MessageEnd. Nothing is
// allocated, on either path, for a length or count read from the file. On
// rejection returns nullopt and, when `why` is given, a short reason.
std::optional<SaveRecord> decodeSaveRecord(const uint8_t* data, size_t size,
                                           std::string* why = nullptr);
std::optional<SaveRecord> decodeSaveRecord(std::span<const uint8_t> bytes,
                                           std::string* why = nullptr);

}  // namespace tomeli
