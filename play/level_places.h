// The save keeps the level in play and the highest level reached as positions in the play
// order; when the order changes, the positions must follow the levels they stood for, or a
// player would find themselves on another level with other levels offered. The records name
// those levels by file (play/records.h); records of the old numbered form, and saves with no
// records at all, count by the play order of their time (legacyLevelFiles()).
#pragma once
#include <string>
#include <vector>

#include "play/records.h"

namespace tomeli {

struct SavePlaces {
  int levelID = 0;
  int clearedLevels = 0;
  bool operator==(const SavePlaces&) const = default;
};

struct PlacedProgress {
  SavePlaces places;
  // The positions were read through level names (the records', or the old order's); false
  // when there was nothing to read them by and they stay as the save has them.
  bool byName = false;
};

// Where the save's positions go in `pack` (its file names in play order), given the records
// found beside it:
// - version 2 records whose `at` and `reached` were written with these very positions: the
//   positions of those files in `pack` (records written before a later save that they no
//   longer match tell nothing, and the save stays);
// - version 1 records, or none at all beside a save with progress: the save counted by
//   `legacy`;
// - otherwise the save as it is.
// The highest level reached is never below the position of any level the player cleared,
// had in play or had offered (when the old order shows them); where none of them is left in
// the pack the save stays as it is. A level in play that left the pack gives way to the
// highest level reached.
PlacedProgress placeProgress(const SavePlaces& save, const Records& records, RecordsFound found,
                             const std::vector<std::string>& pack, const std::vector<std::string>& legacy);

}  // namespace tomeli
