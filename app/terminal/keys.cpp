#include "app/terminal/keys.h"

#include <string_view>

namespace tomeli::term {

namespace {

// No sequence we read is longer; beyond it the bytes are noise and dropped.
constexpr size_t kMaxSequence = 32;

InputEvent swipe(Directions d) {
  InputEvent e;
  e.kind = InputEvent::Kind::swipe;
  e.dir = d;
  return e;
}

InputEvent simple(InputEvent::Kind k) {
  InputEvent e;
  e.kind = k;
  return e;
}

bool arrow(char final, Directions& d) {
  switch (final) {
    case 'A': d = Directions::up; return true;
    case 'B': d = Directions::down; return true;
    case 'C': d = Directions::right; return true;
    case 'D': d = Directions::left; return true;
    default: return false;
  }
}

// "<b;x;y" of an SGR mouse report, with its final M (press, motion) or m (release).
void mouseReport(std::string_view params, char final, std::vector<InputEvent>& out) {
  int v[3] = {0, 0, 0};
  int n = 0;
  bool digit = false;
  for (size_t i = 1; i < params.size(); ++i) {
    const char c = params[i];
    if (c >= '0' && c <= '9') {
      if (n >= 3) return;
      if (v[n] > 100000) return;
      v[n] = v[n] * 10 + (c - '0');
      digit = true;
    } else if (c == ';' && digit && n < 2) {
      ++n;
      digit = false;
    } else {
      return;
    }
  }
  if (n != 2 || !digit || v[1] < 1 || v[2] < 1) return;
  const int button = v[0];
  // Only the primary button: wheel (64+), other buttons and modifier bits are not ours.
  if ((button & ~(32 | 4 | 8 | 16)) != 0) return;
  InputEvent e;
  e.x = v[1] - 1;
  e.y = v[2] - 1;
  if (final == 'm')
    e.kind = InputEvent::Kind::mouseRelease;
  else
    e.kind = (button & 32) ? InputEvent::Kind::mouseDrag : InputEvent::Kind::mousePress;
  out.push_back(e);
}

}  // namespace

size_t KeyDecoder::decodeOne(std::string_view s, std::vector<InputEvent>& out) {
  const unsigned char c = static_cast<unsigned char>(s[0]);
  if (c != 0x1b) {
    switch (c) {
      case '\t': out.push_back(simple(InputEvent::Kind::focusNext)); break;
      case '\r':
      case '\n':
      case ' ': out.push_back(simple(InputEvent::Kind::activate)); break;
      case 'q':
      case 'Q':
      case 0x03: out.push_back(simple(InputEvent::Kind::quit)); break;  // Ctrl-C when it is not a signal
      case 0x0c: out.push_back(simple(InputEvent::Kind::redraw)); break;
      case 'w':
      case 'W': out.push_back(swipe(Directions::up)); break;
      case 'a':
      case 'A': out.push_back(swipe(Directions::left)); break;
      case 's':
      case 'S': out.push_back(swipe(Directions::down)); break;
      case 'd':
      case 'D': out.push_back(swipe(Directions::right)); break;
      case 'z':
      case 'Z':
      case 0x7f:  // Backspace, as most terminals send it
      case 0x08: out.push_back(simple(InputEvent::Kind::undo)); break;
      case 'r':
      case 'R': out.push_back(simple(InputEvent::Kind::restart)); break;
      case 'h':
      case 'H': out.push_back(simple(InputEvent::Kind::hint)); break;
      default: break;  // any other key does nothing
    }
    return 1;
  }
  if (s.size() == 1) return 0;
  const char kind = s[1];
  if (kind == 'O') {  // cursor keys in application mode
    if (s.size() < 3) return 0;
    Directions d;
    if (arrow(s[2], d)) out.push_back(swipe(d));
    return 3;
  }
  if (kind != '[') {
    // Esc followed by a key: the back key, then the key on its own.
    out.push_back(simple(InputEvent::Kind::back));
    return 1;
  }
  if (s.size() >= 3 && s[2] == 'M') {
    // A mouse report in the old form, from a terminal without SGR reports: three bytes
    // follow, which must not be read as keys.
    if (s.size() < 6) return 0;
    const int b = static_cast<unsigned char>(s[3]) - 32;
    InputEvent e;
    e.x = static_cast<unsigned char>(s[4]) - 33;
    e.y = static_cast<unsigned char>(s[5]) - 33;
    if (b >= 0 && (b & 64) == 0 && e.x >= 0 && e.y >= 0) {
      if ((b & 3) == 3)
        e.kind = InputEvent::Kind::mouseRelease;
      else if ((b & 3) == 0)
        e.kind = (b & 32) ? InputEvent::Kind::mouseDrag : InputEvent::Kind::mousePress;
      if ((b & 3) == 0 || (b & 3) == 3) out.push_back(e);
    }
    return 6;
  }
  // CSI: parameter bytes 0x30-0x3f, intermediates 0x20-0x2f, one final byte 0x40-0x7e.
  size_t i = 2;
  while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x20 && static_cast<unsigned char>(s[i]) <= 0x3f) ++i;
  if (i >= s.size()) return s.size() > kMaxSequence ? s.size() : 0;
  const unsigned char final = static_cast<unsigned char>(s[i]);
  if (final < 0x40 || final > 0x7e) return i;  // not a sequence after all: skip what was read
  std::string_view params = s.substr(2, i - 2);
  Directions d;
  if (!params.empty() && params[0] == '<' && (final == 'M' || final == 'm'))
    mouseReport(params, static_cast<char>(final), out);
  else if (final == 'Z')
    out.push_back(simple(InputEvent::Kind::focusPrevious));
  else if (arrow(static_cast<char>(final), d))
    out.push_back(swipe(d));  // also with modifiers, "1;5C"
  return i + 1;
}

std::vector<InputEvent> KeyDecoder::feed(std::string_view bytes) {
  std::vector<InputEvent> out;
  pending_.append(bytes);
  size_t pos = 0;
  while (pos < pending_.size()) {
    const size_t used = decodeOne(std::string_view(pending_).substr(pos), out);
    if (used == 0) break;
    pos += used;
  }
  pending_.erase(0, pos);
  return out;
}

std::vector<InputEvent> KeyDecoder::flushEscape() {
  std::vector<InputEvent> out;
  if (pending_ == "\x1b") out.push_back(simple(InputEvent::Kind::back));
  pending_.clear();
  return out;
}

}  // namespace tomeli::term
