/*
 * Picks a label's text by the stored language id and lets the chooser step that id. Localize reads
 * the id from the shared data holder when it runs, while SelectLanguage writes it there and
 * refreshes the chooser's own name text. Other labels pick up the change at their next Localize.
 */
#include "menus/localization.h"

#include "platform/render.h"
#include "progress/data_holder.h"

namespace tomeli {

const std::string& Languages::of(int id) const {
  // The order here defines what an id means, so it must stay in step with languageID and
  // kLanguageCount.
  const std::string* all[] = {&English, &French, &German, &Spanish, &Italian, &Japnese,
                              &Chinese, &Korean, &Portuguese, &Malay, &Russian, &Dutch};
  return id >= 0 && id < kLanguageCount ? *all[id] : English;
}

std::string withLineBreaks(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == 'N' && i + 1 < s.size() && s[i + 1] == 'L') {
      out += '\n';
      // Skips the L as well: "ANLB" becomes A, a line break, B.
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

void Localization::Localize() {
  const int id = DataHolder::instance ? DataHolder::instance->languageID : 0;
  // A TextMesh takes precedence; the UI text is set when there is none.
  if (auto* mesh = getComponent<pf::TextMesh>()) {
    mesh->text = withLineBreaks(_Langauges.of(id));
  } else if (auto* ui = getComponent<pf::Text>()) {
    ui->text = withLineBreaks(_Langauges.of(id));
  }
}

void LanguageSelection::start() {
  _data = DataHolder::instance;
  if (!_data) return;
  if (_data->languageDone) {
    // With a language already chosen, the chooser confirms itself and hides.
    if (ok) ok->triggerClick();
    gameObject().setActive(false);
  }
  ShowName();
}

void LanguageSelection::ShowName() {
  if (!_data || !languageText || languages.empty()) return;
  // A stored id outside the list (a damaged file) shows English, as the labels do.
  int id = _data->languageID;
  if (id < 0 || id >= static_cast<int>(languages.size())) id = 0;
  languageText->text = languages[static_cast<size_t>(id)];
}

void LanguageSelection::SelectLanguage(int id) {
  if (!_data || languages.empty()) return;
  const int n = static_cast<int>(languages.size());
  int next = _data->languageID + id;
  // From a damaged id, stepping starts again from English.
  if (_data->languageID < 0 || _data->languageID >= n) next = id > 0 ? 0 : n - 1;
  // Wrapping handles steps of one: with 12 names, 11 + 1 gives 12 and becomes 0, and 0 - 1 gives
  // -1 and becomes 11.
  if (next == -1) next = n - 1;
  if (next == n) next = 0;
  _data->languageID = next;
  ShowName();
  if (languageText) world().tweens().punchPosition(languageText->transform(), {0, 10, 0}, 0.1f, 1, 0.03f, false);
}

}  // namespace tomeli
