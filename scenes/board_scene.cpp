/*
 * Assembles the objects board play runs on, inside one beginBuild/endBuild pair, and returns plain
 * pointers to the ones callers need. Creation order matters, with the state object first. Sound
 * clips are matched to the pool's fields by position alone, so the clip table and the slot array
 * have to be kept in step.
 */
#include "scenes/board_scene.h"

#include <string>

#include "feedback/audio_manager.h"
#include "feedback/haptic_effects.h"
#include "platform/audio.h"
#include "progress/data_holder.h"
#include "progress/level_loader.h"

namespace tomeli {

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid.
const std::vector<ClipSpec>& effectClips() {
  static const std::vector<ClipSpec> clips = {
      {"move", 0.3f},       {"block", 0.35f},       {"glow", 0.6f},          {"levelClear", 1.6f},
      {"portalIn", 0.4f},   {"portalOut", 0.4f},    {"colorChange", 0.5f},   {"rotate", 0.6f},
      {"colorChangeEffect", 0.4f}, {"uiOpen", 0.2f}, {"uiClose", 0.2f},      {"uiClick", 0.12f},
  };
  return clips;
}

BoardSceneParts buildBoardScene(pf::World& world, std::vector<pf::Prefab> levels) {
  BoardSceneParts parts;
  world.beginBuild();

  // The state comes first: every other component takes its instance when it starts.
  parts.state = &world.create("Data Holder");
  parts.state->addComponent<DataHolder>();

  parts.audio = &world.create("Audio Manager");
  auto& pool = parts.audio->addComponent<AudioManager>();
  auto source = [&](const std::string& name) {
    return &world.create(name, &parts.audio->transform()).addComponent<pf::AudioSource>();
  };
  pool._audioSource1 = source("Source 1");
  pool._audioSource2 = source("Source 2");
  pool._audioSource3 = source("Source 3");
  pool._audioSource4 = source("Source 4");
  pool._audioSource5 = source("Source 5");
  pool._audioSource6 = source("Source 6");
  pool._audiosourceMove = source("Move Source");
  pf::AudioSource* portal = source("Portal Source");
  // The portal source carries its own looping clip, which is not in the effect table and has no
  // slot below.
  portal->clip = pf::makeClip("portalLoop", 2.0f);
  portal->loop = true;
  pool._portalSource = portal;
  // Slot i receives clip i: index 3 puts the 1.6 second levelClear clip into pool.levelClear. The
  // loop runs over the table's length, so a new clip needs a slot at the same position here.
  pf::ClipPtr* slots[] = {&pool.move,   &pool.block,  &pool.glow,        &pool.levelClear,
                          &pool.portalIn, &pool.portalOut, &pool.colorChange, &pool.rotate,
                          &pool.colorChangeEffect, &pool.uiOpen, &pool.uiClose, &pool.uiClick};
  for (size_t i = 0; i < effectClips().size(); ++i) *slots[i] = pf::makeClip(effectClips()[i].name, effectClips()[i].length);

  world.create("Haptic Effects").addComponent<HapticEffects>();

  auto& loader = world.create("Level Loader").addComponent<LevelLoader>();
  // Set before endBuild, so the loader already holds its levels when the build is closed.
  loader.levels = std::move(levels);
  parts.loader = &loader;

  world.endBuild();
  return parts;
}

}  // namespace tomeli
