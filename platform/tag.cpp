#include "platform/tag.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <unordered_map>

namespace pf {

namespace {
// Texts by id in chunks that never move, so reading a tag's text takes no lock; ids are
// handed out under the lock (worlds on several threads intern at once).
constexpr unsigned kChunk = 1024, kChunks = 1024;

struct Table {
  std::mutex lock;
  std::unordered_map<std::string, unsigned> ids;
  std::atomic<std::string*> chunks[kChunks] = {};
  unsigned next = 0;

  unsigned intern(const std::string& text) {
    std::lock_guard<std::mutex> g(lock);
    auto it = ids.find(text);
    if (it != ids.end()) return it->second;
    if (next == kChunk * kChunks) throw std::length_error("too many distinct tags");
    const unsigned id = next++;
    std::string* chunk = chunks[id / kChunk].load(std::memory_order_relaxed);
    if (!chunk) {
      chunk = new std::string[kChunk];
      chunks[id / kChunk].store(chunk, std::memory_order_release);
    }
    chunk[id % kChunk] = text;
    ids.emplace(text, id);
    return id;
  }
  const std::string& text(unsigned id) const {
    return chunks[id / kChunk].load(std::memory_order_acquire)[id % kChunk];
  }
  bool find(const char* text, unsigned& id) {
    std::lock_guard<std::mutex> g(lock);
    auto it = ids.find(text);
    if (it == ids.end()) return false;
    id = it->second;
    return true;
  }
};

// Never destroyed: tags in static objects may outlive any order of teardown.
Table& table() {
  static Table* t = [] {
    auto* made = new Table;
    made->intern("Untagged");  // id 0
    return made;
  }();
  return *t;
}
}  // namespace

Tag::Tag() : id_(0) { table(); }
Tag::Tag(const char* text) : id_(table().intern(text)) {}
Tag::Tag(const std::string& text) : id_(table().intern(text)) {}
const std::string& Tag::str() const { return table().text(id_); }

bool Tag::equals(const char* text) const {
  unsigned id = 0;
  return table().find(text, id) && id == id_;
}

std::ostream& operator<<(std::ostream& out, const Tag& t) { return out << t.str(); }

}  // namespace pf
