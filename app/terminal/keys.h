// Terminal input bytes to the player's intents: arrow keys and WASD as swipes, Tab and
// Enter for the controls, Esc as the back key, q to quit, z r h for undo, restart and a
// hint, and SGR mouse reports.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "board/directions.h"

namespace tomeli::term {

struct InputEvent {
  enum class Kind {
    swipe,          // dir
    focusNext,      // Tab
    focusPrevious,  // Shift-Tab
    activate,       // Enter or Space
    back,           // Esc: the device back key
    quit,           // q
    redraw,         // Ctrl-L
    mousePress,     // x, y: 0-based cell of the primary button going down
    mouseDrag,      // the pointer moved with the button held
    mouseRelease,
    undo,           // z or Backspace
    restart,        // r
    hint,           // h
  };
  Kind kind = Kind::redraw;
  Directions dir = Directions::right;
  int x = 0, y = 0;
  friend bool operator==(const InputEvent& a, const InputEvent& b) {
    return a.kind == b.kind && a.dir == b.dir && a.x == b.x && a.y == b.y;
  }
};

// Bytes in, events out. A lone Esc cannot be told from the start of a sequence until the
// next bytes come or a moment passes, so it waits until flushEscape() says it was a key.
class KeyDecoder {
 public:
  std::vector<InputEvent> feed(std::string_view bytes);
  // The bytes held back are a lone Esc (the back key) or an unfinished sequence, dropped.
  std::vector<InputEvent> flushEscape();
  bool waiting() const { return !pending_.empty(); }

 private:
  // Decodes one sequence at the start of `s`: bytes used, 0 when it is incomplete.
  size_t decodeOne(std::string_view s, std::vector<InputEvent>& out);
  std::string pending_;
};

}  // namespace tomeli::term
