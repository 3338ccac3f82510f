/*
 * Assembles both scenes in code as trees of objects whose components are wired to each other by
 * pointer. The board scene is built first, because the menus need the state, loader and audio
 * objects it returns. The play bar then creates a PlayLink, which is filled in further once the
 * settings panel and language chooser exist. Button handlers run long after the builders return,
 * so they hold on to components, not to locals. Those that go through the link test its actions
 * pointer at each press, so the bar can be built before any actions are installed.
 */
#include "scenes/game_scenes.h"

#include <memory>
#include <string>

#include "board/controls.h"
#include "feedback/audio_manager.h"
#include "feedback/decorations.h"
#include "feedback/music_player.h"
#include "feedback/name_effect.h"
#include "menus/localization.h"
#include "menus/services_links.h"
#include "menus/ui_manager.h"
#include "platform/animator.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "progress/back_button_action.h"
#include "progress/data_holder.h"
#include "progress/level_loader.h"
#include "progress/rate_panel.h"
#include "scenes/board_scene.h"
#include "scenes/daily_level.h"
#include "scenes/labels.h"
#include "scenes/level_builder.h"
#include "scenes/play_link.h"

namespace tomeli {

namespace {

pf::GameObject& node(pf::World& w, const std::string& name, pf::Transform* parent = nullptr) {
  return w.create(name, parent);
}

// A localised label.
pf::Text& label(pf::World& w, pf::Transform& parent, const std::string& name, const std::string& key, pf::Rect r,
                float size = 28) {
  auto& o = node(w, name, &parent);
  auto& t = o.addComponent<pf::Text>();
  t.rect = r;
  t.fontSize = size;
  // Qualified because this function's own name hides the lookup from labels.h. A key the table
  // lacks is shown as itself in every language, so a missing label is visible on screen.
  o.addComponent<Localization>()._Langauges = tomeli::label(key);
  return t;
}

pf::Image& panelBackground(pf::GameObject& panel, pf::Color c) {
  auto& bg = panel.addComponent<pf::Image>();
  // Covers the whole 540 by 960 layout, whatever the size of the controls placed on top.
  bg.rect = {0, 0, kScreenWidth, kScreenHeight};
  bg.sprite = "panel";
  bg.color = c;
  return bg;
}

// A button with an image and, when `key` is given, a localised caption.
pf::Button& button(pf::World& w, pf::Transform& parent, const std::string& name, pf::Rect r, const std::string& sprite,
                   const std::string& key = {}) {
  auto& o = node(w, name, &parent);
  auto& img = o.addComponent<pf::Image>();
  img.rect = r;
  img.sprite = sprite;
  auto& b = o.addComponent<pf::Button>();
  b.rect = r;
  b.targetGraphic = &img;
  // The caption is a child of the button, yet takes the same rectangle unshifted: rectangles are
  // screen positions, not offsets from the parent. The " Label" suffix matters too, as the
  // language chooser finds its confirm caption by that name.
  if (!key.empty()) label(w, o.transform(), name + " Label", key, r, 26);
  return b;
}

}  // namespace

void buildIntroScene(pf::World& world) {
  auto& root = node(world, "Intro");
  root.addComponent<pf::EventSystem>();
  auto& title = node(world, "Title", &root.transform());
  auto& effect = title.addComponent<NameEffect>();
  const char* letters = "TOMELI";
  for (int i = 0; i < 6; ++i) {
    auto& c = node(world, std::string("Connector ") + letters[i], &title.transform());
    // Centres the six letters on the title: x runs from -2.5 for the first to 2.5 for the last,
    // one unit apart.
    c.transform().localPosition = {static_cast<float>(i) - 2.5f, 0, 0};
    c.transform().localScale = {0.8f, 1, 1};
    c.addComponent<pf::MeshRenderer>().mesh = "connector";
    c.addComponent<pf::TextMesh>().text = std::string(1, letters[i]);
    effect.connectors.push_back(&c.transform());
  }
  auto& sound = node(world, "Intro Sound", &root.transform()).addComponent<pf::AudioSource>();
  sound.clip = pf::makeClip("intro", 2.0f);
  effect._audio = &sound;
  // The intro's opening moment ends half a second in; then the title reveals itself.
  auto& cue = root.addComponent<IntroCue>();
  cue.title = &effect;
  cue.delay = 0.5f;
  root.addComponent<FrameRate>();
}

void buildGameScene(pf::World& world, const GameSetup& setup) {
  std::vector<pf::Prefab> templates;
  // One template per level in the same order, so a level's index is the same in the setup, the
  // templates and the level buttons.
  for (const LevelDesc& l : setup.levels) templates.push_back(levelTemplate(l));
  BoardSceneParts parts = buildBoardScene(world, std::move(templates));
  // The board scene has to supply a DataHolder here, since the result is used unchecked. The
  // AudioManager below may be absent, and the handlers that play sounds test for that.
  auto& data = *parts.state->getComponent<DataHolder>();
  data.rate1 = setup.rate1;
  data.rate2 = setup.rate2;
  data.rate3 = setup.rate3;
  data.rate4 = setup.rate4;
  LevelLoader& loader = *parts.loader;
  auto* pool = parts.audio->getComponent<AudioManager>();

  auto& services = node(world, "Services");
  services.addComponent<pf::EventSystem>();
  services.addComponent<FrameRate>();
  auto& share = services.addComponent<Share>();
  auto& links = services.addComponent<OpenLink>();
  auto& back = services.addComponent<BackButtonAction>();
  data.backButton = &back;

  auto& music = node(world, "Music Player");
  auto& musicSource = music.addComponent<pf::AudioSource>();
  musicSource.clip = pf::makeClip("music", 96.0f);
  musicSource.loop = true;
  music.addComponent<MusicPlayer>();
  // Left inactive here; the menu manager receives the object below as its musicPlayer.
  music.setActive(false);

  pf::World& w = world;
  auto& canvas = node(w, "Canvas");
  pf::Transform& ui = canvas.transform();
  const pf::Color panelColour{0.08f, 0.09f, 0.12f, 0.94f};

  // The menu manager, its tip and the level buttons.
  auto& menu = canvas.addComponent<UI_Manager>();
  menu.musicOff = "music-off";
  menu.musicOn = "music-on";
  menu.SoundOff = "sound-off";
  menu.soundOn = "sound-on";
  menu.hapticOff = "haptic-off";
  menu.haptiOn = "haptic-on";
  menu.icloudOff = "cloud-off";
  menu.icloudOn = "cloud-on";
  menu.musicPlayer = &music;
  loader.ui_Manager = &menu;

  auto& next = button(w, ui, "Next", {440, 868, 80, 80}, "next");
  // Capturing a local reference by reference binds to the component itself, so the handler
  // outlives this function as long as the component does. A local pointer has to be captured by
  // value instead, as pool is further down.
  next.onClick.push_back([&loader] { loader.LoadNextLevel(); });
  auto& previous = button(w, ui, "Previous", {20, 868, 80, 80}, "previous");
  previous.onClick.push_back([&loader] { loader.LoadPreviousLevel(); });
  loader.nextButton = &next;
  loader.previousButton = &previous;
  auto& menuButton = button(w, ui, "Menu", {230, 868, 80, 80}, "menu");
  for (pf::Button* b : {&next, &previous, &menuButton}) menu.images.push_back(b->targetGraphic);

  // The tip is its own text: the loader shows it again on level 0, and it hides itself there
  // too while the menu button is hidden.
  auto& tip = label(w, ui, "Tip", "tip", {40, 156, 460, 70}, 26).gameObject();
  tip.addComponent<TipText>().menuButton = &menuButton.gameObject();
  menu.tip = &tip;
  PlayLink& play = buildPlayBar(w, ui);

  // Settings panel.
  auto& settings = node(w, "Settings Panel", &ui);
  panelBackground(settings, panelColour);
  label(w, settings.transform(), "Settings Title", "settings", {70, 760, 400, 70}, 40);
  // The settings rows step down by 85 from y 650 to 140, each 70 high with a gap of 15. The next
  // step, 55, is taken by the colour marks and language buttons that buildPlayPanels adds, so a
  // new row needs the others moved.
  menu.music = &button(w, settings.transform(), "Music", {130, 650, 280, 70}, "music-on", "music");
  menu.music->onClick.push_back([&menu] { menu.ToggleMusic(); });
  menu.sound = &button(w, settings.transform(), "Sound", {130, 565, 280, 70}, "sound-on", "sound");
  menu.sound->onClick.push_back([&menu] { menu.ToggleSound(); });
  menu.haptic = &button(w, settings.transform(), "Haptics", {130, 480, 280, 70}, "haptic-on", "haptics");
  menu.haptic->onClick.push_back([&menu] { menu.ToggleHaptic(); });
  menu.icloud = &button(w, settings.transform(), "Cloud", {130, 395, 280, 70}, "cloud-on", "cloud");
  menu.icloud->onClick.push_back([&menu] { menu.ToggleIcloud(); });
  auto& rateUs = button(w, settings.transform(), "Rate Us", {130, 310, 280, 70}, "rate", "rate_us");
  rateUs.onClick.push_back([&menu] { menu.RateUs(storePageAddress()); });
  auto& shareButton = button(w, settings.transform(), "Share", {130, 225, 280, 70}, "share", "share");
  shareButton.onClick.push_back([&share] { share.ShareGame(); });
  auto& creditsButton = button(w, settings.transform(), "Credits", {130, 140, 280, 70}, "credits", "credits");
  auto& close = button(w, settings.transform(), "Close", {450, 860, 70, 70}, "close");
  for (pf::Button* b : {menu.music.get(), menu.sound.get(), menu.haptic.get(), menu.icloud.get()})
    menu.images.push_back(b->targetGraphic);
  // Hidden only after its first controls are in place; later code still adds children to the
  // inactive panel.
  settings.setActive(false);
  // The first of the Menu button's handlers; when there is a daily puzzle, a second one is added
  // that refreshes its status line.
  menuButton.onClick.push_back([&settings, pool] {
    settings.setActive(true);
    if (pool) pool->PlayUIOpen();
  });
  close.onClick.push_back([&settings, pool] {
    settings.setActive(false);
    if (pool) pool->PlayUIClose();
  });

  // The daily puzzle, when the play layer provides one.
  if (setup.daily) {
    auto& daily = canvas.addComponent<DailyLevel>();
    daily.source = setup.daily;
    daily.loader = &loader;
    // Sits above the title and ends at x 410, clear of Close at 450. The status line below, from y
    // 724 to 756, fits between the Music button's top at 720 and the title at 760.
    auto& dailyButton = button(w, settings.transform(), "Daily", {130, 855, 280, 70}, "daily", "daily");
    auto& status = node(w, "Daily Status", &settings.transform()).addComponent<pf::Text>();
    status.rect = {40, 724, 460, 32};
    status.fontSize = 22;
    daily.status = &status;
    dailyButton.onClick.push_back([&daily, &settings] {
      // Settings close only when the level was handed to the loader. Otherwise the panel stays
      // open, and the refreshed status line is what the player sees in response.
      if (daily.Play()) settings.setActive(false);
      daily.ShowStatus();
    });
    // The line is also refreshed each time the menu opens, since the day's state may have changed
    // while the panel was closed.
    menuButton.onClick.push_back([&daily] { daily.ShowStatus(); });
  }

  // Credits.
  auto& credits = node(w, "Credits Panel", &ui);
  panelBackground(credits, panelColour);
  label(w, credits.transform(), "Credits Title", "credits", {70, 700, 400, 70}, 40);
  label(w, credits.transform(), "Credits Text", "credits_text", {40, 450, 460, 160}, 28);
  auto& creditsBack = button(w, credits.transform(), "Credits Back", {130, 200, 280, 70}, "back", "back");
  auto& studioLink = button(w, credits.transform(), "Studio Link", {130, 300, 280, 70}, "link", "rate_us");
  studioLink.onClick.push_back([&links] { links.Open(storePageAddress()); });
  credits.setActive(false);
  // The loader is told when credits open and again when they close, so a new way in or out of this
  // panel must make the matching call.
  creditsButton.onClick.push_back([&credits, &settings, &loader] {
    settings.setActive(false);
    credits.setActive(true);
    loader.CreditScreenOn();
  });
  // Leads back to the board, not to settings, which were closed on the way in.
  creditsBack.onClick.push_back([&credits, &loader] {
    credits.setActive(false);
    loader.CreditScreenOff();
  });

  // Rating prompt.
  auto& rate = node(w, "Rate Panel", &ui);
  panelBackground(rate, panelColour);
  label(w, rate.transform(), "Rate Text", "rate_question", {40, 520, 460, 140}, 30);
  auto& ratePanel = rate.addComponent<RatePanel>();
  ratePanel._backButton = &back;
  ratePanel.animator = &rate.addComponent<pf::Animator>();
  auto& rateButton = button(w, rate.transform(), "Rate", {130, 400, 280, 80}, "rate", "rate");
  rateButton.onClick.push_back([&ratePanel] { ratePanel.Rate(); });
  auto& later = button(w, rate.transform(), "Later", {130, 300, 280, 80}, "later", "later");
  later.onClick.push_back([&ratePanel] { ratePanel.Hide(); });
  ratePanel.button = &later;
  // The state object gets the panel and its Later button, while the panel starts hidden; this
  // function adds no button that opens it.
  data.ratePanel = &rate;
  data.noButton = &later;
  rate.setActive(false);

  // Language chooser, shown until a language is confirmed.
  auto& chooser = node(w, "Language Panel", &ui);
  panelBackground(chooser, panelColour);
  auto& chooserTitle = label(w, chooser.transform(), "Language Title", "choose_language", {40, 640, 460, 80}, 34);
  auto& selection = chooser.addComponent<LanguageSelection>();
  auto& nameObj = node(w, "Language Name", &chooser.transform());
  auto& name = nameObj.addComponent<pf::Text>();
  name.rect = {120, 480, 300, 70};
  name.fontSize = 36;
  selection.languageText = &name;
  // Entry i is the language i column of the label "language", so a position in this list is also a
  // language index. Without that row, every entry would read "language".
  for (int i = 0; i < kLanguageCount; ++i) selection.languages.push_back(tomeli::label("language").of(i));
  auto& stepBack = button(w, chooser.transform(), "Language Back", {40, 480, 70, 70}, "previous");
  stepBack.onClick.push_back([&selection] { selection.SelectLanguage(-1); });
  auto& stepOn = button(w, chooser.transform(), "Language Next", {430, 480, 70, 70}, "next");
  stepOn.onClick.push_back([&selection] { selection.SelectLanguage(+1); });
  auto& ok = button(w, chooser.transform(), "Language OK", {130, 300, 280, 80}, "ok", "ok");
  // The heading and the confirm button speak the language in view as the player steps.
  for (pf::Button* step : {&stepBack, &stepOn})
    step->onClick.push_back([&chooserTitle, &ok] {
      // The confirm button has no Localization of its own; its caption is the child that button()
      // named. Renaming the button without changing this string makes the lookup return null, and
      // the caption is then skipped without any error.
      for (pf::Transform* t : {&chooserTitle.transform(), ok.transform().find("Language OK Label")})
        if (Localization* l = t ? t->gameObject().getComponent<Localization>() : nullptr) l->Localize();
    });
  // Copied by value into the handler below, which runs after this local is gone.
  pf::World* wp = &world;
  // Through a reference that knows when its object is gone: a second state object destroys
  // itself when it is created, and its button must not call into it afterwards.
  pf::Ref<DataHolder> state = &data;
  // The confirm button has three handlers, added in the order save, refresh, close: the refresh is
  // meant to find the new language already stored.
  ok.onClick.push_back([state] {
    if (state) state->SaveLanguage();
  });
  ok.onClick.push_back([wp] {
    // Every text shows the language just confirmed.
    for (Localization* l : wp->findAll<Localization>()) l->Localize();
  });
  // Closes the chooser alone. When it was opened from settings, that panel was already hidden, so
  // the player returns to the board.
  ok.onClick.push_back([&chooser] { chooser.setActive(false); });
  selection.ok = &ok;
  // Must come after settings and the chooser are built: it adds buttons to the first and a handler
  // that opens the second.
  buildPlayPanels(w, ui, play, settings, chooser, static_cast<int>(setup.levels.size()), setup.chapters);

  // Decorations, in one row: a front-end shows them in a low band of their own.
  auto& deco = node(w, "Decorations");
  deco.transform().localPosition = {-3, -1, 10};
  deco.addComponent<RandomColor>();
  // Spaced 2.5 apart from the row's origin at x -3, so the last of the five stands at -3 + 10 = 7.
  // Pieces 0, 2 and 4 rotate through RandomRotate, 1 and 3 through SimpleRotator.
  for (int i = 0; i < 5; ++i) {
    auto& bit = node(w, "Deco " + std::to_string(i), &deco.transform());
    bit.transform().localPosition = {static_cast<float>(i) * 2.5f, 0, 0};
    bit.transform().localScale = {0.5f, 0.5f, 0.5f};
    bit.addComponent<pf::MeshRenderer>().mesh = "cube";
    if (i % 2 == 0)
      bit.addComponent<RandomRotate>().speed = 0.2f;
    else
      bit.addComponent<SimpleRotator>().speed = 25;
  }
}

PlayLink& buildPlayBar(pf::World& w, pf::Transform& ui) {
  auto& link = node(w, "Play", &ui).addComponent<PlayLink>();
  auto& counter = node(w, "Counter", &ui).addComponent<pf::Text>();
  // Under the board, from the top: the counter, the tip (first level), the hint's message,
  // the bar; the decorations' band is below it.
  counter.rect = {20, 228, 500, 34};
  counter.fontSize = 24;
  link.counter = &counter;
  auto& message = node(w, "Hint Message", &ui).addComponent<pf::Text>();
  // Spans y 122 to 154, between the bar's top at 118 and the tip's bottom at 156, so a taller line
  // would overlap one of them.
  message.rect = {20, 122, 500, 32};
  message.fontSize = 24;
  link.message = &message;
  PlayLink* l = &link;
  // Turns a PlayActions method into a click handler. The link pointer and the method pointer are
  // both copied, because the handler outlives this call; with no actions installed, a press does
  // nothing.
  auto act = [l](void (PlayActions::*f)()) {
    return [l, f] {
      if (l->actions) (l->actions->*f)();
    };
  };
  // Icons only: the bar is narrow, and each icon says what it does.
  button(w, ui, "Undo", {40, 48, 70, 70}, "undo").onClick.push_back(act(&PlayActions::Undo));
  // The four icons mirror each other about the screen's centre at x 270: 40 pairs with 430 and 167
  // with 303, each 70 wide.
  button(w, ui, "Restart", {167, 48, 70, 70}, "restart").onClick.push_back(act(&PlayActions::Restart));
  button(w, ui, "Hint", {303, 48, 70, 70}, "hint").onClick.push_back(act(&PlayActions::Hint));
  auto& levels = button(w, ui, "Levels", {430, 48, 70, 70}, "levels");
  // Looks the panel up through the link when pressed, because buildPlayPanels creates it only
  // later.
  levels.onClick.push_back([l] {
    if (l->levelPanel) l->levelPanel->setActive(true);
  });
  return link;
}

// Splits the levels into pages that together hold each index from 0 to levelCount - 1 once, in
// ascending order. A page never mixes two chapters.
std::vector<LevelPage> levelPages(int levelCount, const std::vector<Chapter>& chapters) {
  std::vector<LevelPage> pages;
  // Cuts the range from first up to but not including end into pages under one title; the last
  // page may be shorter, and an empty range adds none.
  auto add = [&](const std::string& title, int first, int end) {
    for (int at = first; at < end; at += kLevelsPerPage) pages.push_back({title, at, std::min(kLevelsPerPage, end - at)});
  };
  int at = 0;
  for (size_t c = 0; c < chapters.size(); ++c) {
    // Clamping to what is already placed keeps misordered chapters from listing a level twice.
    // With 30 levels and chapters starting at 10 and then 4, levels 0 to 9 go untitled, the first
    // chapter is empty and the second gets 10 to 29.
    const int first = std::clamp(static_cast<int>(chapters[c].first), at, levelCount);
    const int end = c + 1 < chapters.size() ? std::clamp(static_cast<int>(chapters[c + 1].first), first, levelCount) : levelCount;
    add({}, at, first);  // levels before a chapter, as a pack without chapters shows them
    add(chapters[c].title, first, end);
    at = end;
  }
  // Adds pages only when there are no chapters, since the last chapter always runs to levelCount.
  add({}, at, levelCount);
  return pages;
}

int pageOf(const std::vector<LevelPage>& pages, int level) {
  for (size_t p = 0; p < pages.size(); ++p)
    if (level >= pages[p].first && level < pages[p].first + pages[p].count) return static_cast<int>(p);
  // An index on no page, such as -1, falls back to the first page. With an empty list, 0 is not a
  // valid position, so check before indexing with it.
  return 0;
}

void buildPlayPanels(pf::World& w, pf::Transform& ui, PlayLink& link, pf::GameObject& settings,
                     pf::GameObject& chooser, int levelCount, const std::vector<Chapter>& chapters) {
  const pf::Color panelColour{0.08f, 0.09f, 0.12f, 0.96f};
  PlayLink* l = &link;

  // Settings: the colour marks, and the language chooser again.
  auto& marks = button(w, settings.transform(), "Colour Marks", {280, 55, 240, 70}, "marks-off", "colour_marks");
  marks.onClick.push_back([l] {
    if (l->actions) l->actions->ToggleMarks();
  });
  link.marksToggle = &marks;
  auto& language = button(w, settings.transform(), "Language", {20, 55, 240, 70}, "language", "language_button");
  // Hides settings before showing the chooser, so that the two full-screen panels are not open
  // together.
  language.onClick.push_back([&settings, &chooser] {
    settings.setActive(false);
    chooser.setActive(true);
  });

  // The levels reached, a chapter a page, six to a row; the play layer shows the page in view
  // and labels its levels.
  auto& panel = node(w, "Level Panel", &ui);
  panelBackground(panel, panelColour);
  label(w, panel.transform(), "Levels Title", "levels", {70, 860, 380, 70}, 40);
  auto& chapterTitle = node(w, "Chapter Title", &panel.transform()).addComponent<pf::Text>();
  chapterTitle.rect = {24, 790, 492, 50};
  chapterTitle.fontSize = 30;
  link.pageTitle = &chapterTitle;
  // Has to be filled before the loop below, which uses it to place each button.
  link.levelPages = levelPages(levelCount, chapters);
  for (int i = 0; i < levelCount; ++i) {
    // Position within the level's own page: on a page whose first level is 20, level 27 has
    // position 7. The page lookup cannot fail here, as the pages cover all the indices in this
    // loop.
    const int inPage = i - link.levelPages[static_cast<size_t>(pageOf(link.levelPages, i))].first;
    const int row = inPage / kLevelsPerRow, col = inPage % kLevelsPerRow;
    // With six to a row, position 7 is row 1, column 1, at x 108 and y 646. Column 5 ends at x
    // 522, inside the screen, and row 7 at y 238 is the last to clear the page arrows, whose tops
    // are at 180. Buttons of different pages share these rectangles, so only one page's may be
    // shown at a time.
    const pf::Rect r{24 + static_cast<float>(col) * 84, 714 - static_cast<float>(row) * 68, 78, 60};
    auto& b = button(w, panel.transform(), "Level " + std::to_string(i + 1), r, "level");
    // Plain text without a Localization, so a language refresh leaves the number alone.
    auto& caption = node(w, "Level " + std::to_string(i + 1) + " Label", &b.transform()).addComponent<pf::Text>();
    caption.rect = r;
    caption.fontSize = 22;
    caption.text = std::to_string(i + 1);
    // The index is captured by value and counts from 0, while the object names and captions count
    // from 1.
    b.onClick.push_back([l, i] {
      if (l->actions) l->actions->SelectLevel(i);
    });
    // Appended in level order, so levelButtons[i] belongs to level i.
    link.levelButtons.push_back(&b);
  }
  auto& close = button(w, panel.transform(), "Levels Close", {450, 860, 70, 70}, "close");
  close.onClick.push_back([&panel] { panel.setActive(false); });
  // Makes the handler for a page arrow, which only changes levelPage and stops at both ends: on
  // page 0, a step of -1 gives 0 again. Showing the new page is left to whoever reads the link.
  auto turn = [l](int by) {
    return [l, by] { l->levelPage = std::clamp(l->levelPage + by, 0, static_cast<int>(l->levelPages.size()) - 1); };
  };
  auto& previous = button(w, panel.transform(), "Levels Previous", {24, 100, 80, 80}, "previous");
  previous.onClick.push_back(turn(-1));
  link.pagePrevious = &previous;
  auto& nextPage = button(w, panel.transform(), "Levels Next", {436, 100, 80, 80}, "next");
  nextPage.onClick.push_back(turn(+1));
  link.pageNext = &nextPage;
  panel.setActive(false);
  link.levelPanel = &panel;

  // The end of the pack, over the first level until the player goes on.
  auto& end = node(w, "End Panel", &ui);
  panelBackground(end, panelColour);
  label(w, end.transform(), "End Title", "pack_done", {40, 620, 460, 90}, 40);
  auto& text = node(w, "End Text", &end.transform()).addComponent<pf::Text>();
  text.rect = {40, 470, 460, 120};
  text.fontSize = 30;
  // The text stays empty here and is filled in through the link.
  link.endText = &text;
  auto& again = button(w, end.transform(), "Play Again", {130, 300, 280, 80}, "ok", "play_again");
  // Only uncovers the level underneath; nothing is loaded.
  again.onClick.push_back([&end] { end.setActive(false); });
  end.setActive(false);
  link.endPanel = &end;
}

void addGameScenes(pf::World& world, GameSetup setup) {
  world.addScene(0, [](pf::World& w) { buildIntroScene(w); });
  // Shared ownership keeps the setup alive after this function returns, and copies of the scene's
  // builder share it without duplicating the levels. The builder reads it as const, so scene 1 can
  // be built again from the same data.
  auto shared = std::make_shared<GameSetup>(std::move(setup));
  world.addScene(1, [shared](pf::World& w) { buildGameScene(w, *shared); });
}

}  // namespace tomeli
