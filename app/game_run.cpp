/*
 * Plays the whole game without a display and writes a timed log of what happens in it. Swipes,
 * taps and the back key go in as touches and key presses, and the world advances in frames of
 * fixed length. After each frame watch compares the world with what it saw last and reports the
 * differences: events, scenes, levels, saves, notices and the rating prompt. runScript drives all
 * this from a text file, one command per line, until the script ends or the game quits.
 */
#include "app/game_run.h"

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "app/data_folder.h"
#include "play/session.h"
#include "board/controls.h"
#include "progress/data_holder.h"
#include "progress/level_loader.h"
#include "progress/save_file.h"
#include "scenes/labels.h"
#include "scenes/pack.h"

namespace tomeli {

namespace {
constexpr size_t kMaxScriptBytes = 1 << 20;

// Padded to eight characters so the log lines up: 12.5 becomes "  12.500".
std::string stamp(double t) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(3) << std::setw(8) << t;
  return s.str();
}

// Used both for a save read back from disk and for one that failed to be written, so the two kinds
// of log line can be compared field by field.
std::string values(const SaveRecord& r) {
  std::ostringstream s;
  s << "levelID=" << r.levelID << " clearedLevels=" << r.clearedLevels << " languageID=" << r.languageID
    << " musicOff=" << r.musicOff << " soundOff=" << r.soundOff << " hapticOff=" << r.hapticOff
    << " icloudOff=" << r.icloudOff << " languageDone=" << r.languageDone << " rate1Done=" << r.rate1Done
    << " rate2Done=" << r.rate2Done << " rate3Done=" << r.rate3Done;
  return s.str();
}
}  // namespace

// A null out gives a silent run. The folder is set before the scenes are added and loaded, so that
// it is in place for whatever reads the save at startup. setup_ keeps its own copy because the
// argument is moved away, and the closing watch reports the first scene.
GameRun::GameRun(GameSetup setup, const std::string& dataDir, std::ostream* out, PlayOptions play)
    : out_(out), setup_(setup) {
  world_.services().persistentDataPath = dataDir;
  world_.services().dataPath = dataDir;
  addPlayScenes(world_, std::move(setup), play);
  world_.loadSceneNow(0);
  watch();
}

GameRun::~GameRun() = default;

void GameRun::say(const std::string& what) {
  if (out_) *out_ << stamp(world_.time()) << "  " << what << "\n";
}

// Call it after anything that may change the world. It reports only changes since the last call,
// so two changes between calls may show up as one.
void GameRun::watch() {
  const pf::Recorder& rec = world_.recorder();
  // events_ counts every event seen; a bounded log may have let the oldest go.
  events_ = std::max(events_, rec.dropped());
  // events_ counts from the start of the run, while the log may have dropped its oldest entries.
  // With 100 dropped and events_ at 105, the next one to print is at index 5.
  for (; events_ < rec.total(); ++events_) {
    const pf::Event& e = rec.events()[events_ - rec.dropped()];
    if (out_) *out_ << stamp(e.time) << "  " << e.kind << (e.detail.empty() ? "" : ": " + e.detail) << "\n";
  }
  // Compares the number of loads, not the scene's index, so loading the same scene again is
  // reported too.
  if (world_.scenesLoaded() != scenes_) {
    scenes_ = world_.scenesLoaded();
    say("scene " + std::to_string(world_.sceneIndex()) + " loaded");
  }
  LevelLoader* loader = world_.findOne<LevelLoader>();
  const pf::GameObject* level = loader ? loader->currentLevel.get() : nullptr;
  // A level is recognised by its object, so a restart that builds a new object for the same number
  // is reported again.
  if (level && level != level_) {
    const int id = levelOnBoard();
    std::string title = id >= 0 && id < static_cast<int>(setup_.levels.size()) ? setup_.levels[static_cast<size_t>(id)].title : "?";
    say("level " + std::to_string(id) + " built: " + title);
  }
  // Stored even when null: a level built after a gap then counts as new, whatever its address.
  level_ = level;
  if (DataHolder* d = DataHolder::instance.get()) {
    // The save counter shows that a save was tried; whether it worked is asked separately. If
    // several happened since the last call, only the latest is described.
    if (d->saveCount() != saves_) {
      saves_ = d->saveCount();
      if (d->lastSaveOk()) {
        // What the file holds now, read back as the next start would read it.
        FileRead f = readFileBounded(d->savePath());
        // A file that cannot be read or decoded gives an empty value, which is reported instead of
        // stopping the run.
        auto r = f.status == ReadStatus::ok ? decodeSaveRecord(f.bytes.data(), f.bytes.size()) : std::nullopt;
        say(std::string("save") + (r ? ": " + values(*r) : " (not readable back)"));
      } else {
        say("save FAILED (" + d->lastSaveError() + "), tried: " + values(d->lastSaveRecord()));
      }
      if (!d->keptAside().empty() && d->keptAside() != keptAside_) {
        keptAside_ = d->keptAside();
        say("unreadable save kept as " + keptAside_);
      }
    }
    // Each call takes one notice off the queue and an empty key ends it, so none waits for the
    // next frame.
    for (std::string key = d->takeNotice(); !key.empty(); key = d->takeNotice()) {
      const std::string text = withLineBreaks(label(key).of(d->languageID));
      say("notice: " + text);
      // The callback is optional; whoever sets it gets the same text as the log.
      if (notice) notice(text);
    }
    if (d->ratingBrake != prompt_) {
      prompt_ = d->ratingBrake;
      say(prompt_ ? "rating prompt open" : "rating prompt closed");
    }
  }
}

// Stops early once the game has quit, so no frame runs after the quit notification.
void GameRun::step(int frames) {
  for (int i = 0; i < frames && !quitted_; ++i) {
    world_.step(kFrameTime);
    watch();
    // A quit asked for by the game itself takes the same path as the script's quit command.
    if (world_.services().quitRequested()) quit();
  }
}

void GameRun::wait(double seconds) {
  // The small margin keeps rounding in the summed frame times from costing one extra frame.
  const double until = world_.time() + seconds - 1e-9;
  while (world_.time() < until && !quitted_) step();
}

int GameRun::levelOnBoard() const {
  DataHolder* d = DataHolder::instance.get();
  return d ? d->levelID : -1;
}

// An unknown letter does nothing. The touch begins in one frame and ends in the next, since the
// game has to see both phases; ending it 200 units away from the centre gives the direction.
void GameRun::swipe(char c) {
  Directions d;
  if (!swipeFromChar(c, d)) return;
  const pf::Vec2 centre{kScreenWidth / 2, kScreenHeight / 2};
  world_.input().setTouches({{0, pf::TouchPhase::began, centre}});
  step();
  world_.input().setTouches({{0, pf::TouchPhase::ended, centre + swipeDelta(d, 200)}});
  step();
}

bool GameRun::tap(const std::string& name) {
  pf::Control* target = nullptr;
  // When several buttons share the name, the last one found is taken.
  for (pf::Control* c : world_.findAll<pf::Control>())
    if (c->gameObject().name == name && c->gameObject().getComponent<pf::Button>()) target = c;
  if (!target) return false;
  const pf::Vec2 at{target->rect.x + target->rect.w / 2, target->rect.y + target->rect.h / 2};
  world_.input().setTouches({{0, pf::TouchPhase::began, at}});
  step();
  // The touch ends where it began, so it does not read as a swipe.
  world_.input().setTouches({{0, pf::TouchPhase::ended, at}});
  step();
  return true;
}

// Names shared by several buttons are listed once, in the order found.
std::vector<std::string> GameRun::buttonsOnScreen() const {
  std::vector<std::string> names;
  for (pf::Control* c : world_.findAll<pf::Control>())
    if (c->enabled() && c->gameObject().getComponent<pf::Button>() &&
        std::find(names.begin(), names.end(), c->gameObject().name) == names.end())
      names.push_back(c->gameObject().name);
  return names;
}

std::string GameRun::noSuchButton(const std::string& name) const {
  std::string list;
  for (const std::string& n : buttonsOnScreen()) list += (list.empty() ? "" : ", ") + n;
  return "no control named '" + name + "' on screen; the buttons there are: " + (list.empty() ? "none" : list);
}

void GameRun::backKey() {
  world_.input().pressKey(pf::Key::Escape);
  step();
}

// Returns false when no PlayLayer exists or the action is unknown. level matters only to "select"
// and counts from 1, while SelectLevel counts from 0.
bool GameRun::play(const std::string& what, int level) {
  PlayLayer* p = world_.findOne<PlayLayer>();
  if (!p) return false;
  if (what == "undo")
    p->Undo();
  else if (what == "restart")
    p->Restart();
  else if (what == "hint")
    p->Hint();
  else if (what == "select")
    p->SelectLevel(level - 1);
  else
    return false;
  // Some actions take more than a frame, so the result is logged only when the layer stops
  // waiting, or after 30 seconds of game time.
  const double until = world_.time() + 30;
  step();
  while (p->waiting() && world_.time() < until && !quitted_) step();
  say(p->lastAction());
  return true;
}

void GameRun::pause(bool paused) {
  say(paused ? "pause" : "resume");
  world_.notifyPause(paused);
  // No frame passes here, so this call is what reports a save made during the notification.
  watch();
}

// Safe to call twice: the notification goes out once. The watch before the flag is set logs what
// the game did on quitting, such as a last save.
void GameRun::quit() {
  if (quitted_) return;
  say("quit notification");
  world_.notifyQuit();
  watch();
  quitted_ = true;
}

// Returns true once the board is at rest, false when the time runs out or the game quits. A board
// already at rest returns at once without stepping a frame.
bool GameRun::settle(double seconds) {
  const double until = world_.time() + seconds;
  while (world_.time() < until && !quitted_) {
    Controls* c = world_.findOne<Controls>();
    // An open rating prompt counts as not settled, even over a board at rest.
    if (c && c->atRest() && !(DataHolder::instance && DataHolder::instance->ratingBrake)) {
      // At rest and nothing of the level's own still pending.
      bool pending = world_.runningRoutines() > 0 || world_.tweens().running() > 0;
      if (!pending) return true;
    }
    step();
  }
  return false;
}

// Returns 2 for wrong arguments or a bad script line, 1 when the script, the pack or the save
// folder is unusable, and otherwise the status of the last save.
int runScript(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string file, dataDir, levelsDir;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data" && i + 1 < args.size())
      dataDir = args[++i];
    else if (args[i] == "--levels" && i + 1 < args.size())
      levelsDir = args[++i];
    else if (!args[i].empty() && args[i][0] != '-' && file.empty())
      file = args[i];
    else {
      err << "tomeli run-script: unexpected argument '" << args[i] << "'\n";
      return 2;
    }
  }
  if (file.empty()) {
    err << "usage: tomeli run-script SCRIPT [--data DIR] [--levels DIR]\n";
    return 2;
  }
  std::string error;
  const auto text = readTextFile(file, kMaxScriptBytes, error);
  if (!text) {
    err << error << "\n";
    return 1;
  }
  std::istringstream in(*text);
  LevelPack pack = loadLevelPack(levelsDir);
  for (auto& e : pack.errors) err << e << "\n";
  // Any pack error stops the run, even if some levels loaded.
  if (!pack.errors.empty() || pack.levels.empty()) return 1;
  dataDir = dataFolderFor(dataDir);
  if (dataDir.empty()) {
    err << "tomeli: no folder for the save file (set TOMELI_DATA_DIR or use --data)\n";
    return 1;
  }

  GameSetup setup;
  setup.levels = pack.levels;
  setup.chapters = pack.chapters;
  PlayOptions play;
  play.hints = HintSearch::Mode::now;  // the hint in the frame that asks, so the report is the same every run
  // The run gets a copy of setup, which is still needed below to check level numbers.
  GameRun run(setup, dataDir, &out, play);
  std::string line;
  int lineNo = 0;
  // Lines after a quit are not read, so mistakes in them go unreported.
  while (std::getline(in, line) && !run.quitted()) {
    ++lineNo;
    // A # starts a comment anywhere in the line, even inside a button's name.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string cmd, arg;
    if (!(words >> cmd)) continue;
    // A missing argument leaves arg empty, and each command that needs one refuses that itself.
    words >> arg;
    // Lines are checked as they are reached, so the commands before a bad one have already been
    // played.
    auto bad = [&](const std::string& why) {
      err << file << ":" << lineNo << ": " << why << "\n";
      return 2;
    };
    if (cmd == "wait") {
      double s = 0;
      try {
        s = std::stod(arg);
      } catch (...) {
        return bad("wait needs a number of seconds");
      }
      // Written as a negation so that "nan", which stod accepts, is refused as well.
      if (!(s >= 0 && s <= 3600)) return bad("wait needs 0 to 3600 seconds");
      run.wait(s);
    } else if (cmd == "swipe") {
      if (arg.empty()) return bad("swipe needs R, L, U or D");
      // The whole word is checked first, so "RUX" is refused before R is played.
      for (char c : arg) {
        Directions d;
        if (!swipeFromChar(c, d)) return bad(std::string("'") + c + "' is not a swipe");
      }
      for (char c : arg) {
        run.swipe(c);
        // The next swipe waits for the board to come to rest; one that does not settle in time is
        // swiped anyway.
        run.settle();
      }
    } else if (cmd == "tap") {
      // Names may hold spaces: arg takes the first word and the rest of the line is added with its
      // leading space. Trailing spaces are dropped.
      std::string rest;
      std::getline(words, rest);
      std::string name = arg + rest;
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (!run.tap(name)) return bad(run.noSuchButton(name));
    } else if (cmd == "key") {
      if (arg != "back") return bad("the only key is 'back'");
      run.backKey();
    } else if (cmd == "undo" || cmd == "restart" || cmd == "hint") {
      if (!run.play(cmd)) return bad("no game on screen for '" + cmd + "'");
    } else if (cmd == "select") {
      int n = 0;
      try {
        n = std::stoi(arg);
      } catch (...) {
        return bad("select needs a level number");
      }
      if (n < 1 || n > static_cast<int>(setup.levels.size())) return bad("select needs a level from 1 to the last");
      if (!run.play(cmd, n)) return bad("no game on screen for 'select'");
    } else if (cmd == "settle") {
      run.settle();
    } else if (cmd == "pause" || cmd == "resume") {
      run.pause(cmd == "pause");
    } else if (cmd == "quit") {
      run.quit();
    } else {
      return bad("unknown command '" + cmd + "' (wait, swipe, tap, key, settle, pause, resume, quit, undo, restart, hint, select)");
    }
  }
  // Half a second more lets what the last command set off appear in the log.
  if (!run.quitted()) run.wait(0.5);
  return unsavedProgressStatus(err);
}

// Only the latest save counts: an earlier failure followed by a good save gives 0. So does a run
// that never saved.
int unsavedProgressStatus(std::ostream& err) {
  DataHolder* d = DataHolder::instance.get();
  if (!d || d->saveCount() == 0 || d->lastSaveOk()) return 0;
  err << "tomeli: progress not saved to " << d->savePath() << ": " << d->lastSaveError() << "\n";
  return 1;
}

}  // namespace tomeli
