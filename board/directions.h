#pragma once
#include "platform/math.h"

namespace tomeli {

enum class Directions { right = 0, left = 1, up = 2, down = 3 };

// One unit in a direction on the board: right +x, left -x, up +z, down -z.
inline pf::Vec3 unitOf(Directions d) {
  switch (d) {
    case Directions::right: return {1, 0, 0};
    case Directions::left: return {-1, 0, 0};
    case Directions::up: return {0, 0, 1};
    case Directions::down: return {0, 0, -1};
  }
  return {};
}

}  // namespace tomeli
