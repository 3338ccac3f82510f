#include "platform/routine.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace pf {

namespace {
struct FramePool {
  struct Shelf {
    std::size_t size;
    std::vector<void*> free;
  };
  std::vector<Shelf> shelves;  // a handful: one a kind of routine
  Shelf& shelf(std::size_t size) {
    for (Shelf& s : shelves)
      if (s.size == size) return s;
    shelves.push_back({size, {}});
    return shelves.back();
  }
  bool* gone;
  explicit FramePool(bool* g) : gone(g) {}
  ~FramePool() {
    for (Shelf& s : shelves)
      for (void* p : s.free) std::free(p);
    *gone = true;
  }
};

// The thread's pool, or none once the thread has torn it down (a world freed later frees
// its frames straight away).
FramePool* framePool() {
  static thread_local bool gone = false;
  if (gone) return nullptr;
  static thread_local FramePool pool(&gone);
  return &pool;
}
}  // namespace

void* takeRoutineFrame(std::size_t size) {
  FramePool* pool = framePool();
  if (!pool) {
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
  }
  auto& free = pool->shelf(size).free;
  if (!free.empty()) {
    void* p = free.back();
    free.pop_back();
    return p;
  }
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}

void giveRoutineFrame(void* frame, std::size_t size) noexcept {
  FramePool* pool = framePool();
  if (!pool) return std::free(frame);
  try {
    pool->shelf(size).free.push_back(frame);
  } catch (...) {
    std::free(frame);
  }
}

}  // namespace pf
