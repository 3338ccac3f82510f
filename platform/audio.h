// Audio clips and sources over a backend a front-end supplies.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"

namespace pf {

struct AudioClip {
  std::string name;
  float length = 0;  // seconds
};
using ClipPtr = std::shared_ptr<AudioClip>;

inline ClipPtr makeClip(std::string name, float length) {
  return std::make_shared<AudioClip>(AudioClip{std::move(name), length});
}

class AudioSource;

// Where sound goes. The headless backend only records.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void play(const AudioSource& source, const AudioClip& clip, bool oneShot) = 0;
  virtual void stop(const AudioSource& source) = 0;
};

class AudioSource : public Component {
 public:
  ClipPtr clip;
  bool loop = false;
  float volume = 1;

  // Sounding: a clip started by play() (until its length has passed, or for ever when
  // looping) or any one-shot still within its clip's length.
  bool isPlaying() const;
  void playOneShot(const ClipPtr& c);
  void play();
  void stop();

 private:
  double mainEnd_ = -1;  // < 0: not playing; infinity when looping
  std::vector<double> shotEnds_;
};

}  // namespace pf
