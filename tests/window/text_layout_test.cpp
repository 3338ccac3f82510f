// Texts on screen: lines break where the Unicode rules allow, and the buttons of one menu
// share one caption size in every language.
#include <gtest/gtest.h>

#include <set>

#include "app/window/fonts.h"
#include "app/window/line_break.h"
#include "app/window/screenshot.h"
#include "menus/localization.h"
#include "scenes/labels.h"
#include "window_fixture.h"

namespace tomeli::window {
namespace {

constexpr int kJapanese = 5, kChinese = 6, kKorean = 7;

// Ten pixels a character, whatever the script: the layout alone, no font.
int tenEach(const std::string& s) { return 10 * static_cast<int>(codePoints(s).size()); }

// Characters that never start a line (closing marks, small kana, the long vowel mark) or never
// end one (opening marks).
bool neverStartsALine(unsigned cp) {
  static const std::set<unsigned> kSet = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF01, 0xFF1F, 0xFF1A, 0x300D, 0x300F,
                                          0x3011, 0xFF09, 0x3063, 0x3083, 0x3085, 0x3087, 0x3041, 0x3043, 0x3045,
                                          0x3047, 0x3049, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30A1, 0x30A3, 0x30A5,
                                          0x30A7, 0x30A9, 0x30FC, '!', '?', ',', '.', ':', ';', ')'};
  return kSet.count(cp) > 0;
}
bool neverEndsALine(unsigned cp) { return cp == 0x300C || cp == 0x300E || cp == 0x3010 || cp == 0xFF08 || cp == '('; }

// Every line of `lines` keeps the rules; joined up they give `text` back, blanks aside.
void expectRulesKept(const std::vector<std::string>& lines, const std::string& text, const std::string& what) {
  std::string joined, plain;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<unsigned> cps = codePoints(lines[i]);
    if (cps.empty()) continue;
    if (i > 0) {
      EXPECT_FALSE(neverStartsALine(cps.front())) << what << ": line " << i << " \"" << lines[i] << "\"";
    }
    if (i + 1 < lines.size()) {
      EXPECT_FALSE(neverEndsALine(cps.back())) << what << ": line " << i << " \"" << lines[i] << "\"";
    }
    joined += lines[i];
  }
  for (char c : text)
    if (c != ' ' && c != '\n') plain += c;
  std::string joinedPlain;
  for (char c : joined)
    if (c != ' ') joinedPlain += c;
  EXPECT_EQ(joinedPlain, plain) << what;
}

TEST(LineBreaking, BreaksFallOnlyWhereTheRulesAllow) {
  struct Case {
    const char* text;
    int language, width;
    std::vector<std::string> lines;
  } cases[] = {
      // Small kana and the long vowel mark stay with the letter before them; 。 too.
      {"\xe3\x81\xa1\xe3\x82\x87\xe3\x81\xa3\xe3\x81\xa8\xe5\xbe\x85\xe3\x81\xa3\xe3\x81\xa6\xe3\x83\xbc\xe3\x80\x82",
       kJapanese, 20,
       {"\xe3\x81\xa1\xe3\x82\x87\xe3\x81\xa3", "\xe3\x81\xa8", "\xe5\xbe\x85\xe3\x81\xa3",
        "\xe3\x81\xa6\xe3\x83\xbc\xe3\x80\x82"}},
      // A Latin word never parts; a line breaks at spaces, and after a hyphen.
      {"Riconoscimenti", 4, 60, {"Riconoscimenti"}},
      {"Cloud-Speicher", 2, 80, {"Cloud-", "Speicher"}},
      {"Rate us now", 0, 70, {"Rate us", "now"}},
      // A line feed always ends a line.
      {"a\nb", 0, 500, {"a", "b"}},
      // Korean breaks at its spaces between phrases.
      {"\xed\x81\xb4\xeb\x9d\xbc\xec\x9a\xb0\xeb\x93\x9c \xec\xa0\x80\xec\x9e\xa5", kKorean, 50,
       {"\xed\x81\xb4\xeb\x9d\xbc\xec\x9a\xb0\xeb\x93\x9c", "\xec\xa0\x80\xec\x9e\xa5"}},
  };
  for (const Case& c : cases) {
    const LineLayout l = layOutLines(c.text, c.language, c.width, tenEach, false);
    EXPECT_EQ(l.lines, c.lines) << c.text;
  }
  // Between phrases only: a Japanese word stays whole, though it is wider than the line.
  const LineLayout whole = layOutLines("\xe3\x82\xaf\xe3\x83\xa9\xe3\x82\xa6\xe3\x83\x89\xe4\xbf\x9d\xe5\xad\x98",
                                       kJapanese, 30, tenEach, true);
  EXPECT_EQ(whole.lines.size(), 1u);
  EXPECT_FALSE(whole.fits);
}

TEST(LineBreaking, EveryJapaneseChineseAndKoreanLabelBreaksOnlyWhereAllowed) {
  for (int language : {kJapanese, kChinese, kKorean})
    for (const auto& [key, texts] : labels()) {
      const std::string text = withLineBreaks(texts.of(language));
      // From two characters a line up to a whole line: every break the layout can take.
      for (int width : {20, 30, 40, 60, 90, 140})
        for (bool phrases : {true, false})
          expectRulesKept(layOutLines(text, language, width, tenEach, phrases).lines, text,
                          key + " in language " + std::to_string(language) + " at " + std::to_string(width));
    }
}

// The screens with menus, each with the name of the panel its buttons belong to, how many
// of them show at least, and the panel's other texts.
struct Screen {
  const char* panel;
  std::vector<ShotAction> actions;
  size_t buttons = 2;
  std::vector<std::string> texts;
  std::vector<LevelDesc> levels;  // empty: the pack
};

std::vector<Screen> menuScreens() {
  // A pack of one level: clearing it ends the pack.
  const LevelDesc one = testing::parsed(testing::levelText("#####\n#r.R#\n#####\n"));
  return {{"Settings Panel", {{ShotAction::Kind::tap, "Menu", 0}}, 9, {"Settings Title"}, {}},
          {"Credits Panel", {{ShotAction::Kind::tap, "Menu", 0}, {ShotAction::Kind::tap, "Credits", 0}}, 2,
           {"Credits Title", "Credits Text"}, {}},
          // The levels reached: the first two.
          {"Level Panel", {{ShotAction::Kind::tap, "Levels", 0}}, 2, {"Levels Title"}, {}},
          {"End Panel", {{ShotAction::Kind::swipes, "R", 0}, {ShotAction::Kind::wait, {}, 4}}, 1, {"End Title", "End Text"},
           {one}}};
}

TEST(MenuText, TheButtonsOfOneMenuShareOneSizeAtWhichTheLongestLabelFits) {
  for (int language = 0; language < kLanguageCount; ++language)
    for (const Screen& screen : menuScreens()) {
      ShotRequest r;
      r.levels = screen.levels;
      r.level = screen.levels.empty() ? 1 : 0;
      r.language = language;
      r.actions = screen.actions;
      Shot shot;
      std::string error;
      ASSERT_TRUE(takeScreenshot(r, shot, error)) << error;
      std::set<std::string> grouped;
      for (const pf::TextRun& t : shot.list.texts)
        if (t.sizeGroup == screen.panel) grouped.insert(t.source);
      ASSERT_GE(grouped.size(), screen.buttons) << screen.panel;
      std::set<int> sizes;
      std::set<std::string> texts(screen.texts.begin(), screen.texts.end());
      for (const PaintedText& p : shot.texts) {
        // The panel's other texts fit too.
        if (texts.erase(p.source)) {
          EXPECT_TRUE(p.fits) << p.source << " in language " << language;
        }
        if (!grouped.count(p.source)) continue;
        sizes.insert(p.size);
        EXPECT_TRUE(p.fits) << p.source << " in language " << language;
        // Captions keep the rules too, and break between phrases when they break at all.
        std::string text;
        for (const pf::TextRun& t : shot.list.texts)
          if (t.source == p.source) text = t.text;
        expectRulesKept(p.lines, text, p.source);
      }
      EXPECT_TRUE(texts.empty()) << *texts.begin() << " not shown, in language " << language;
      EXPECT_EQ(sizes.size(), 1u) << screen.panel << " in language " << language;
      EXPECT_GE(*sizes.begin(), 14) << "still readable: " << screen.panel << " in language " << language;
    }
}

}  // namespace
}  // namespace tomeli::window
