// The label texts of every language, from content/text/labels.tsv: one row a label, a key
// then twelve columns in language order.
#pragma once
#include <map>
#include <string>

#include "menus/localization.h"

namespace tomeli {

const std::map<std::string, Languages>& labels();
// A label by key; an unknown key gives the key itself in every language.
Languages label(const std::string& key);

}  // namespace tomeli
