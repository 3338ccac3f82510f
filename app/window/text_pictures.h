// Pictures of text runs (textures), kept while they are painted: a painter looks each run
// up by its key (pf::textRunKey) every frame, and lets go of those left unused for a while.
// The window's and the browser's painters keep their text so.
#pragma once
#include <map>
#include <string>

namespace tomeli::window {

template <class Picture>
class TextPictures {
 public:
  // Painted frames a picture may go unused before it is let go.
  static constexpr unsigned long long kKeepFrames = 120;

  // The picture under `key`, marked as used in this frame; null when there is none.
  Picture* find(const std::string& key) {
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    it->second.used = frame_;
    return &it->second.picture;
  }
  Picture& add(const std::string& key, Picture picture) {
    Entry& e = map_[key];
    e = {std::move(picture), frame_};
    return e.picture;
  }
  // A frame is painted: `release` gets each picture unused for kKeepFrames frames, which
  // then goes.
  template <class Release>
  void endFrame(Release release) {
    for (auto it = map_.begin(); it != map_.end();) {
      if (it->second.used + kKeepFrames < frame_) {
        release(it->second.picture);
        it = map_.erase(it);
      } else {
        ++it;
      }
    }
    ++frame_;
  }
  // Every picture, to let them all go.
  template <class Release>
  void clear(Release release) {
    for (auto& [key, e] : map_) release(e.picture);
    map_.clear();
  }
  size_t size() const { return map_.size(); }

 private:
  struct Entry {
    Picture picture;
    unsigned long long used = 0;
  };
  std::map<std::string, Entry> map_;
  unsigned long long frame_ = 0;
};

}  // namespace tomeli::window
