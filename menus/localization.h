// Texts in twelve languages, and the language chooser shown on first start.
#pragma once
#include <string>
#include <vector>

#include "platform/ui.h"
#include "platform/world.h"

namespace tomeli {

class DataHolder;

// One text in the twelve languages, in languageID order.
struct Languages {
  std::string English, French, German, Spanish, Italian, Japnese, Chinese, Korean, Portuguese, Malay, Russian, Dutch;

  // The variant of a language id; any id outside 0 to 11 gives English.
  const std::string& of(int languageID) const;
};

inline constexpr int kLanguageCount = 12;

// "NL" in a label stands for a line break, wherever it appears.
std::string withLineBreaks(const std::string& s);

class Localization : public pf::Component {
 public:
  Languages _Langauges;

  void Localize();

 protected:
  void start() override {
    shown_ = true;
    Localize();
  }
  // A text hidden while the language changed (the settings, while the chooser is open from
  // them) shows the new one when it is shown again.
  void onEnable() override {
    if (shown_) Localize();
  }

 private:
  bool shown_ = false;
};

class LanguageSelection : public pf::Component {
 public:
  std::vector<std::string> languages;
  pf::Ref<DataHolder> _data;
  pf::Ref<pf::Text> languageText;
  pf::Ref<pf::Component> text;  // the label's own animation, driven by the scene
  pf::Ref<pf::Button> ok;

  void SelectLanguage(int id);

 protected:
  void start() override;

 private:
  void ShowName();
};

}  // namespace tomeli
