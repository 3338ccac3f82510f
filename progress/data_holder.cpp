#include "progress/data_holder.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "progress/back_button_action.h"
#include "platform/single_instance.h"
#include "progress/save_file.h"

namespace tomeli {

thread_local pf::Ref<DataHolder> DataHolder::instance;

void DataHolder::onCreate() {
  // A second state object destroys itself, and loads all the same.
  pf::becomeSingleInstance(instance, *this);
  loadData();
}

std::string DataHolder::savePath() const { return world().services().persistentDataPath + "/pavroth_tomeli.dat"; }

SaveRecord DataHolder::record() const {
  SaveRecord r;
  r.levelID = levelID;
  r.clearedLevels = clearedLevels;
  r.languageID = languageID;
  r.musicOff = musicOff;
  r.soundOff = soundOff;
  r.hapticOff = hapticOff;
  r.icloudOff = icloudOff;
  r.languageDone = languageDone;
  r.rate1Done = rate1Done;
  r.rate2Done = rate2Done;
  r.rate3Done = rate3Done;
  return r;
}

void DataHolder::loadData() {
  // A save killed half-way leaves its temporary file; ours are gone before the next.
  removeLeftoverTemporaries(savePath());
  FileRead f = readFileBounded(savePath());
  if (f.status == ReadStatus::missing) return;
  // Nothing changes unless the whole record reads.
  auto r = f.status == ReadStatus::ok ? decodeSaveRecord(f.bytes.data(), f.bytes.size()) : std::nullopt;
  if (!r) {
    // Progress that cannot be read now may be read later, or by hand: the file is kept.
    unreadable_ = true;
    tell("progress_unreadable");
    return;
  }
  levelID = r->levelID;
  clearedLevels = r->clearedLevels;
  languageID = r->languageID;
  musicOff = r->musicOff;
  soundOff = r->soundOff;
  hapticOff = r->hapticOff;
  icloudOff = r->icloudOff;
  languageDone = r->languageDone;
  rate1Done = r->rate1Done;
  rate2Done = r->rate2Done;
  rate3Done = r->rate3Done;
}

void DataHolder::tell(const char* key) { notices.emplace_back(key); }

std::string DataHolder::takeNotice() {
  if (notices.empty()) return {};
  std::string key = std::move(notices.front());
  notices.erase(notices.begin());
  return key;
}

void DataHolder::write(const SaveRecord& r) {
  if (beforeSave) beforeSave(r);
  const std::string folder = world().services().persistentDataPath;
  lastRecord_ = r;
  lastSaveError_.clear();
  ++saves_;
  bool ok = ensureFolder(folder);
  if (!ok) lastSaveError_ = "cannot make the folder " + folder;
  // Never over a file that could not be read: it goes aside first, or nothing is written.
  if (ok && unreadable_) {
    keptAside_ = keepAside(savePath(), static_cast<long long>(std::time(nullptr)), 3, &lastSaveError_);
    // Gone meanwhile: nothing left to keep.
    struct stat st;
    ok = !keptAside_.empty() || (::lstat(savePath().c_str(), &st) != 0 && errno == ENOENT);
    unreadable_ = !ok;
  }
  ok = ok && writeFileAtomically(savePath(), encodeSaveRecord(r), &lastSaveError_);
  lastSaveOk_ = ok;
  if (!ok && !toldSaveFailed_) tell("save_failed");
  toldSaveFailed_ = !ok;
}

void DataHolder::saveData() { write(record()); }

void DataHolder::SaveLanguage() {
  languageDone = true;
  // The rating flags are written as they stand: writing them as false here would undo
  // them on every start, since every start confirms the stored language.
  write(record());
  gameObject().setActive(false);
}

void DataHolder::onPause(bool) { saveData(); }
void DataHolder::onQuit() { saveData(); }

void DataHolder::RateCall() {
  if (levelID == rate1 && !rate1Done) {
    RatePopup();
    rate1Done = true;
  } else if (levelID == rate2 && !rate2Done) {
    RatePopup();
    rate2Done = true;
  } else if ((levelID == rate3 || levelID == rate4) && !rate3Done) {
    RatePopup();
    rate3Done = true;
  }
}

void DataHolder::RatePopup() {
  ratingBrake = true;
  if (backButton) backButton->SetButton(noButton.get());
  if (ratePanel) ratePanel->setActive(true);
}

}  // namespace tomeli
