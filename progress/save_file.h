// File handling for the save: a bounded read, an atomic replace, and where the
// save lives. POSIX calls (open/fsync/rename) and the standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tomeli {

// A save stream is a few hundred bytes; anything far larger is not ours.
constexpr size_t kMaxSaveFileBytes = 64 * 1024;

enum class ReadStatus { ok, missing, tooLarge, error };

struct FileRead {
  ReadStatus status = ReadStatus::error;
  std::vector<uint8_t> bytes;  // filled only when status is ok
  std::string why;             // when status is error: "is a FIFO, not a regular file", ...
};

// Reads a regular file whole if it holds at most maxBytes. The size is taken
// from the open file before any byte is read, so an oversized file costs
// nothing; a file that grows past the cap while being read is tooLarge too.
// Anything but a regular file (folder, FIFO, device) is an error, without
// blocking, and `why` names what it is.
FileRead readFileBounded(const std::string& path, size_t maxBytes = kMaxSaveFileBytes);

// What a file of this mode is, for a message: "a folder", "a FIFO", "a socket", ...
const char* fileKindName(unsigned mode);

// Replaces `path` with `bytes` so that a reader, or a restart after a crash or
// power cut, sees either the old file or the new one, never a mix: writes a
// uniquely named temporary file beside it, syncs it, renames it over `path`
// and syncs the folder. On a failure before the rename the temporary file is
// removed, the old file is untouched and the result is false. If only the
// final folder sync fails, the new file is already in place but the result is
// still false, since it may not survive a power cut. A temporary name that is
// taken (a leftover of a process with the same pid) is passed over for the
// next. On failure `why`, when given, says what failed.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         std::string* why = nullptr);

// Removes the temporary files writeFileAtomically leaves when it is killed mid-save:
// regular files beside `path` named exactly `<name of path>.tmp.<pid>.<n>`. Returns how
// many went.
int removeLeftoverTemporaries(const std::string& path);

// Moves a file that could not be read out of the way, never over anything:
// `path` becomes `path.unreadable-YYYYMMDDTHHMMSS` (UTC, `now`), with `-2`, `-3`, ...
// when that name is taken, and of such copies only the newest `keep` stay. Returns the
// new name, or empty (with `why`) when the file could not be moved.
std::string keepAside(const std::string& path, long long now, int keep = 3,
                      std::string* why = nullptr);

// Process-wide fault injection for tests of writeFileAtomically; it stays set
// until set back to none.
enum class SaveFault {
  none,
  writeAfterBytes,  // the write fails once `afterBytes` bytes have been written
  syncFile,         // syncing the temporary file fails
  rename,           // the rename fails (after the temporary file is complete)
};
void setSaveFaultForTesting(SaveFault fault, size_t afterBytes = 0);
// The temporary name the next writeFileAtomically of `path` in this process tries first.
std::string nextTemporaryNameForTesting(const std::string& path);

// $TOMELI_DATA_DIR if set and non-empty, else $XDG_DATA_HOME/<game> if that is
// an absolute path, else $HOME/.local/share/<game> (the home folder from the
// user database when HOME is unset). Empty if there is no home folder at all.
std::string defaultPersistentDataFolder(const std::string& game);

// Creates the folder and any missing parents, each new one with mode 0700.
// True if the folder exists afterwards.
bool ensureFolder(const std::string& path);

}  // namespace tomeli
