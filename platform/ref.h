// A reference to a scene object or component that reads as empty once its object is destroyed.
#pragma once
#include <cstddef>
#include <memory>

namespace pf {

struct Lifetime {
  bool alive = true;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), life_(p ? p->lifetime() : nullptr) {}
  template <class U>
  Ref(const Ref<U>& other) : ptr_(other.get()), life_(other.get() ? other.get()->lifetime() : nullptr) {}

  T* get() const { return ptr_ && life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Same target, alive or not; two empty references are equal.
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  void reset() { *this = Ref(); }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<const Lifetime> life_;
};

}  // namespace pf
