/*
 * Replaces the global allocation operators so that a test can count heap requests. Every form of
 * new goes through one of two helpers, which add to the thread's counter while its flag is set and
 * then take memory from the C heap; every form of delete ends in free and counts nothing. Flag and
 * counter are per thread, so work on other threads does not disturb a count.
 */
#include "counting_allocator.h"

#include <cstdlib>
#include <new>

namespace alloctest {
thread_local bool counting = false;
thread_local size_t allocations = 0;
}  // namespace alloctest

namespace {
void* take(std::size_t n) {
  // Counted before malloc runs, so a failed request counts too.
  if (alloctest::counting) ++alloctest::allocations;
  // malloc(0) may return null, which the callers would take for a failure.
  return std::malloc(n ? n : 1);
}
void* takeAligned(std::size_t n, std::align_val_t a) {
  if (alloctest::counting) ++alloctest::allocations;
  const std::size_t align = static_cast<std::size_t>(a);
  // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at 64
  // become 128.
  return std::aligned_alloc(align, (n + align - 1) / align * align);
}
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = take(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = take(n)) return p;
  throw std::bad_alloc();
}
// The nothrow forms hand a null straight to the caller instead of throwing.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return take(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return take(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = takeAligned(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
  if (void* p = takeAligned(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return takeAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return takeAligned(n, a); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// Memory from aligned_alloc is also released with free, so the alignment is not needed here.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
