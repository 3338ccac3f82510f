// Counts heap allocations made on this thread while a CountAllocations is alive. The test
// binary replaces every form of operator new and delete (plain, array, nothrow, sized,
// aligned), all on malloc and free, so a sanitizer sees matching pairs.
#pragma once
#include <cstddef>

namespace alloctest {

// This thread's switch and count. Functions rather than extern thread_local variables: the
// sanitizer builds mis-resolve those across translation units.
bool& counting();
size_t& allocations();

struct CountAllocations {
  CountAllocations() {
    allocations() = 0;
    counting() = true;
  }
  ~CountAllocations() { counting() = false; }
  size_t count() const { return allocations(); }
};

}  // namespace alloctest
