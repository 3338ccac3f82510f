#include "board/game_manager.h"

#include <string>

#include "board/movement.h"
#include "board/target_point.h"
#include "devices/landing.h"
#include "feedback/audio_manager.h"
#include "platform/render.h"
#include "progress/data_holder.h"
#include "progress/level_loader.h"

namespace tomeli {

void GameManager::onCreate() {
  // Runs before any block or target of the level starts, so they read this palette.
  for (size_t i = 0; i < materials.size() && i < levelColors.size(); ++i)
    if (materials[i]) materials[i]->color = levelColors[i];
  if (baseMat) baseMat->color = baseColor;
  if (connectorMat) connectorMat->color = connectorColor;
}

int GameManager::CountSet() {
  int n = 0;
  // A block an arm carries sets no target: the turn takes it away.
  for (auto& t : targets) n += t && t->holdsAStayingBlock();
  return n;
}

void GameManager::CheckWin() {
  targetSetCount = CountSet();
  if (targetSetCount == static_cast<int>(targets.size()))
    invoke("CrossCheckWin", 0.15f, [this] { CrossCheckWin(); });
}

void GameManager::CrossCheckWin() {
  // A door may yet send a block off its target, or an arm carry it off: the count waits
  // until where every block stands is settled, so that a clear never leaves a target
  // empty. Nothing waits on a board without doors or arms.
  if (blocksMayStillMove(world())) {
    invoke("CrossCheckWin", 0, [this] { CrossCheckWin(); });
    return;
  }
  targetSetCount = CountSet();
  if (targetSetCount == static_cast<int>(targets.size())) LevelClear();
}

void GameManager::LevelClear() {
  if (win) return;
  win = true;
  LevelLoader* loader = world().findOne<LevelLoader>();
  // The event and the rating rule count levels of the pack; a level shown aside (the daily
  // puzzle) is none of them.
  if (!(loader && loader->sideLevel())) {
    const int level = DataHolder::instance ? DataHolder::instance->levelID : 0;
    world().services().analyticsEvent(std::to_string(level + 1));
  }
  if (loader) loader->RecordClear();
  for (Movement* m : world().findAll<Movement>()) m->WinJump();
  invoke("StartTransition", 1.9f, [this] { StartTransition(); });
  invoke("PlayWinSFX", 1.0f, [this] { PlayWinSFX(); });
}

void GameManager::PlayWinSFX() {
  if (AudioManager::instance) AudioManager::instance->PlayLevelClear();
}

void GameManager::StartTransition() {
  const LevelLoader* loader = world().findOne<LevelLoader>();
  if (DataHolder::instance && !(loader && loader->sideLevel())) DataHolder::instance->RateCall();
  if (fadeIn) fadeIn->setActive(true);
  invoke("LoadNextLevel", 1.2f, [this] { LoadNextLevel(); });
}

void GameManager::LoadNextLevel() {
  if (LevelLoader* loader = world().findOne<LevelLoader>()) loader->LoadNextLevel();
}

void GameManager::SaveLevelColors() {
  for (size_t i = 0; i < materials.size(); ++i) {
    if (i >= levelColors.size()) levelColors.resize(i + 1);
    if (materials[i]) levelColors[i] = materials[i]->color;
  }
  if (baseMat) baseColor = baseMat->color;
  if (connectorMat) connectorColor = connectorMat->color;
  if (fadeIn)
    if (auto* s = fadeIn->getComponent<pf::SpriteRenderer>()) s->color = {baseColor.r, baseColor.g, baseColor.b, 0};
}

void GameManager::GetTargets() {
  targets.clear();
  for (TargetPoint* t : world().findAll<TargetPoint>()) targets.push_back(t);
}

}  // namespace tomeli
