#pragma once

namespace tomeli {

enum class Directions { right = 0, left = 1, up = 2, down = 3 };

}  // namespace tomeli
