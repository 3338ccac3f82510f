// Counts heap allocations made on this thread while a CountAllocations is alive. The test
// binary replaces every form of operator new and delete (plain, array, nothrow, sized,
// aligned), all on malloc and free, so a sanitizer sees matching pairs.
#pragma once
#include <cstddef>

namespace alloctest {

extern thread_local bool counting;
extern thread_local size_t allocations;

struct CountAllocations {
  CountAllocations() {
    allocations = 0;
    counting = true;
  }
  ~CountAllocations() { counting = false; }
  size_t count() const { return allocations; }
};

}  // namespace alloctest
