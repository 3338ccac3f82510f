// The one persistent-state object: progress, settings, language and rating bookkeeping.
// It loads the save file when it is created and writes it whole on pause, on quit, after
// every level change and when a language is confirmed.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "platform/world.h"
#include "progress/save_record.h"

namespace tomeli {

class BackButtonAction;

class DataHolder : public pf::Component {
 public:
  // One per thread: the solver runs games side by side, one on each thread.
  static thread_local pf::Ref<DataHolder> instance;
  int levelID = 0;
  int clearedLevels = 0;
  int languageID = 0;
  bool musicOff = false;
  bool soundOff = false;
  bool hapticOff = false;
  bool icloudOff = false;
  bool languageDone = false;
  int rate1 = -1, rate2 = -1, rate3 = -1, rate4 = -1;

 private:
  bool rate1Done = false, rate2Done = false, rate3Done = false;

 public:
  bool ratingBrake = false;
  pf::Ref<pf::GameObject> ratePanel;
  pf::Ref<BackButtonAction> backButton;
  pf::Ref<pf::Button> noButton;

  void loadData();
  void saveData();
  void SaveLanguage();
  void SyncCloud() {}
  void GetCloudSync() {}
  void RateCall();

  // The save path: persistent data folder + "/pavroth_tomeli.dat".
  std::string savePath() const;
  SaveRecord record() const;
  bool rateDone(int which) const { return which == 1 ? rate1Done : which == 2 ? rate2Done : rate3Done; }
  // The last save: whether it reached the disk, why not, and the values it wrote or tried to.
  bool lastSaveOk() const { return lastSaveOk_; }
  const std::string& lastSaveError() const { return lastSaveError_; }
  const SaveRecord& lastSaveRecord() const { return lastRecord_; }
  int saveCount() const { return saves_; }
  // Where an unreadable save file was moved before the first save replaced it; empty if none.
  const std::string& keptAside() const { return keptAside_; }

  // What every front-end tells the player about their progress, each once, as label keys
  // in the order they happened: "save_failed" (told again only after a save has worked in
  // between) and "progress_unreadable". A front-end takes them with takeNotice() and shows
  // the label in the player's language.
  std::vector<std::string> notices;
  std::string takeNotice();

  // Runs just before every write of the save `r`, whatever writes it: what must be written
  // with the save goes here (the play layer's records, which name its levels by file).
  std::function<void(const SaveRecord&)> beforeSave;

 protected:
  void onCreate() override;
  void onPause(bool paused) override;
  void onQuit() override;

 private:
  void RatePopup();
  void write(const SaveRecord& r);
  void tell(const char* key);
  bool lastSaveOk_ = true;
  std::string lastSaveError_;
  SaveRecord lastRecord_;
  int saves_ = 0;
  bool toldSaveFailed_ = false;
  // The file at the save path could not be read: it is moved aside before the first save.
  bool unreadable_ = false;
  std::string keptAside_;
};

}  // namespace tomeli
