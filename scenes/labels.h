// The label texts of every language, from content/text/labels.tsv: one row a label, a key
// then twelve columns in language order.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "menus/localization.h"
#include "scenes/level_text.h"

namespace tomeli {

const std::map<std::string, Languages>& labels();
// A label by key; an unknown key gives the key itself in every language.
Languages label(const std::string& key);

// A level's title in a language: the label "title:<its title>" when the table has one, else
// the title as its file gives it.
std::string levelTitle(const LevelDesc& level, int languageID);
// "Level 4/60  Single file", in the language; empty for a level index outside `levels`.
std::string levelHeading(const std::vector<LevelDesc>& levels, int levelID, int languageID);

}  // namespace tomeli
