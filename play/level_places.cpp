#include "play/level_places.h"

#include <algorithm>
#include <map>

namespace tomeli {

PlacedProgress placeProgress(const SavePlaces& save, const Records& records, RecordsFound found,
                             const std::vector<std::string>& pack, const std::vector<std::string>& legacy) {
  const PlacedProgress unchanged{save, false};
  std::string atName, reachedName;
  std::vector<std::string> offered;  // the levels the old order offered, when it is known
  if (found == RecordsFound::version2) {
    const LevelPlace &at = records.at, &reached = records.reached;
    if (at.file.empty() && reached.file.empty()) return unchanged;
    // A save written after the records (they could not be written, or the save was put there
    // by hand) is newer than what they name.
    const bool same = (at.index < 0 || at.index == save.levelID) && (reached.index < 0 || reached.index == save.clearedLevels);
    if (!same) return unchanged;
    atName = at.file;
    reachedName = reached.file;
  } else if (found == RecordsFound::version1 ||
             (found == RecordsFound::none && (save.levelID != 0 || save.clearedLevels != 0))) {
    auto old = [&](int i) { return i >= 0 && static_cast<size_t>(i) < legacy.size() ? legacy[static_cast<size_t>(i)] : std::string(); };
    atName = old(save.levelID);
    reachedName = old(save.clearedLevels);
    const size_t upTo = std::min(legacy.size(), static_cast<size_t>(std::max(0, save.clearedLevels)) + 1);
    offered.assign(legacy.begin(), legacy.begin() + static_cast<std::ptrdiff_t>(upTo));
  } else {
    return unchanged;
  }

  std::map<std::string, int> where;
  for (size_t i = 0; i < pack.size(); ++i) where.emplace(pack[i], static_cast<int>(i));
  auto index = [&](const std::string& name) {
    auto it = where.find(name);
    return it == where.end() ? -1 : it->second;
  };
  // The furthest of everything the player had: what they cleared, the level in play, the
  // highest reached (or, where it left the pack, the furthest cleared) and what was offered.
  int furthest = std::max(index(atName), index(reachedName));
  for (const auto& [name, rec] : records.levels)
    if (rec.best > 0) furthest = std::max(furthest, index(name));
  for (const std::string& name : offered) furthest = std::max(furthest, index(name));
  if (furthest < 0) return unchanged;  // nothing of it is in this pack: nothing tells
  const int at = index(atName);
  return {{at >= 0 ? at : furthest, furthest}, true};
}

}  // namespace tomeli
