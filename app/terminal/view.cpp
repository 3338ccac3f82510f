/*
 * Draws the game's world into a grid of character cells. drawScene clears the grid to a dark shade
 * of the level's colour, has computeLayout place the board and the phone-shaped screen, and paints
 * the board, then the controls over it, then the legend and the status line. The order matters,
 * because controls blend with the colours already in the cells and the legend takes only rows they
 * left bare. Layout converts between game pixels, with y upwards, and cells, with rows downwards.
 * The returned ViewFrame keeps the layout and the buttons' cells, from which clicks and tab stops
 * are found.
 */
#include "app/terminal/view.h"

#include <algorithm>
#include <cmath>

#include "board/game_manager.h"
#include "platform/draw_list.h"
#include "progress/level_loader.h"
#include "scenes/game_scenes.h"

namespace tomeli::term {

namespace {

const Rgb kWhite{255, 255, 255};
const Rgb kBlack{0, 0, 0};
const Rgb kFocus{255, 214, 10};

// The band of the screen between the top bar (y 840 up) and the counter under the board, where
// the board lies in the overlay layout. The terminal has no heading: it names the level on
// its status line.
constexpr float kBandTopPx = 840, kBandBottomPx = pf::kBoardArea.y;

// Rows count down while pixel y counts up. The top is rounded up and the bottom down, so only rows
// wholly inside the band count; the bottom row is exclusive.
int bandTop(int h) {
  return static_cast<int>(std::ceil((kScreenHeight - kBandTopPx) * static_cast<float>(h) / kScreenHeight));
}
int bandBottom(int h) {
  return static_cast<int>(std::floor((kScreenHeight - kBandBottomPx) * static_cast<float>(h) / kScreenHeight));
}

// A phone screen is taller than wide; on a terminal its width stays near its height's.
int screenWidthFor(int h, int available) {
  // 30 rows ask for 72 columns. The minimum can raise this, but the room available has the last
  // word.
  const int w = static_cast<int>(std::lround(2.4 * h));
  return std::min(available, std::max(kMinScreenCols, w));
}

Rgb readable(Rgb bg) { return luminance(bg) > 0.55f ? Rgb{20, 20, 24} : kWhite; }

Rgb over(Rgb below, pf::Color c) { return mix(below, toRgb(c), std::clamp(c.a, 0.0f, 1.0f)); }

Rgb bgOf(const CellBuffer& out, int x, int y) {
  if (!out.inside(x, y)) return kBlack;
  const Style& s = out.at(x, y).style;
  return s.bgSet ? s.bg : kBlack;
}

bool coversScreen(const pf::Rect& r) { return r.w >= kScreenWidth * 0.9f && r.h >= kScreenHeight * 0.9f; }

// Rectangles that do not meet give a size of 0, not a negative one.
CellRect clip(CellRect r, const CellRect& to) {
  const int x0 = std::max(r.x, to.x), y0 = std::max(r.y, to.y);
  const int x1 = std::min(r.x + r.w, to.x + to.w), y1 = std::min(r.y + r.h, to.y + to.h);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The cells of a control: its columns, and rows around its centre, at least one, so that
// controls a row apart on screen never share a row.
CellRect spanOf(const Layout& l, const pf::Rect& r) {
  const int c0 = static_cast<int>(std::floor(l.colOf(r.x)));
  const int c1 = static_cast<int>(std::ceil(l.colOf(r.x + r.w)));
  const double rowsTall = r.h * l.screen.h / kScreenHeight;
  // Rounded down, but at least one: 2.7 rows give 2. With the centre in row 10 those are rows 10
  // and 11, while 3 rows are 9 to 11.
  const int n = std::max(1, static_cast<int>(std::floor(rowsTall)));
  const int centre = static_cast<int>(std::floor(l.rowOf(r.y + r.h / 2)));
  return clip({c0, centre - (n - 1) / 2, std::max(1, c1 - c0), n}, l.screen);
}

// Controls in drawing order: everything active, in the order it was made.
struct UiPainter {
  pf::World& world;
  CellBuffer& out;
  const Layout& l;
  const ViewOptions& opt;
  ViewFrame& frame;

  void panel(const pf::Image& img) {
    CellRect area = l.screen;
    // In the overlay layout the board may reach past the sides of the screen, and a panel has to
    // cover it there too. Beside the screen, the board stays uncovered.
    if (l.mode == Layout::Mode::overlay) {
      const int x0 = std::min(area.x, l.board.x), x1 = std::max(area.x + area.w, l.board.x + l.board.w);
      area = {x0, area.y, x1 - x0, area.h};
    }
    for (int y = area.y; y < area.y + area.h; ++y)
      for (int x = area.x; x < area.x + area.w; ++x) {
        if (!out.inside(x, y)) continue;
        // Worked out before put(), which replaces the colour it is blended from.
        const Rgb bg = over(bgOf(out, x, y), img.color);
        // Nearly opaque: what lies below is hidden.
        if (img.color.a > 0.5f)
          out.put(x, y, ' ', withBg(Style{}, bg));
        else
          out.setBg(x, y, bg);
      }
  }

  void image(const pf::Image& img) {
    const CellRect s = spanOf(l, img.rect);
    for (int y = s.y; y < s.y + s.h; ++y)
      for (int x = s.x; x < s.x + s.w; ++x) out.setBg(x, y, over(bgOf(out, x, y), img.color));
  }

  static std::string glyphOf(const std::string& sprite) {
    if (sprite == "next") return ">";
    if (sprite == "previous") return "<";
    if (sprite == "menu") return "≡";
    if (sprite == "close") return "×";
    return sprite;
  }

  static std::string oneLine(std::string s) {
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
  }

  void button(pf::Button& b, const pf::Image* img) {
    const pf::GameObject& o = b.gameObject();
    std::string label;
    for (const pf::Transform* c : o.transform().children()) {
      const auto* t = c->gameObject().getComponent<pf::Text>();
      if (t && c->gameObject().activeInHierarchy() && t->enabled()) label = oneLine(t->text);
    }
    const std::string sprite = img ? img->sprite : std::string();
    if (label.empty()) label = glyphOf(sprite);
    // A toggle shows its state as its image does: the "-on" or "-off" sprite.
    const auto ends = [&](const char* suffix) {
      const std::string s(suffix);
      return sprite.size() > s.size() && sprite.compare(sprite.size() - s.size(), s.size(), s) == 0;
    };
    // Without a caption, a sprite named "sound-on" reads "[x] sound-on".
    if (ends("-on"))
      label = "[x] " + label;
    else if (ends("-off"))
      label = "[ ] " + label;

    CellRect s = spanOf(l, b.rect);
    const int need = textWidth(label) + 2;
    // Too narrow for the label with a blank on either side, so the button widens around its
    // middle. At x 10 with 6 columns and 11 needed, 2 are added on the left and 3 on the right: x
    // 8, 11 columns. The screen's edge may take some back, and fitWidth then cuts the label.
    if (s.w < need) {
      const int grow = need - s.w;
      s = clip({s.x - grow / 2, s.y, s.w + grow, s.h}, l.screen);
    }
    const bool on = b.interactable;
    // Sampled from one cell before the fill, so the whole button gets a single colour.
    Rgb bg = over(bgOf(out, s.x, s.y), img ? img->color : pf::Color::white());
    Rgb fg = readable(bg);
    if (!on) {
      bg = mix(bg, Rgb{70, 70, 76}, 0.7f);
      fg = Rgb{150, 150, 156};
    }
    const bool focused = opt.focus == &b;
    Style st = withFg(withBg(Style{}, bg), fg);
    st.bold = focused;
    st.underline = focused;
    out.fill(s.x, s.y, s.w, s.h, st);
    const std::string shown = fitWidth(label, std::max(1, s.w - 2));
    const int labelRow = s.y + (s.h - 1) / 2;
    out.print(s.x + (s.w - textWidth(shown)) / 2, labelRow, shown, st, s.w);
    // The arrows stand outside the button's own cells, on the background found there; past the
    // edge of the buffer put() drops them.
    if (focused) {
      Style ring = withFg(withBg(Style{}, bgOf(out, s.x - 1, labelRow)), kFocus);
      ring.bold = true;
      out.put(s.x - 1, labelRow, U'▶', ring);
      ring.bg = bgOf(out, s.x + s.w, labelRow);
      out.put(s.x + s.w, labelRow, U'◀', ring);
    }

    // What input needs later. The centre is in game pixels, and reachable asks the game which
    // button lies there: one that is disabled, or where the answer is another button or none, is
    // drawn but gets no click or tab stop.
    ButtonSpot spot;
    spot.button = &b;
    spot.cells = s;
    spot.centre = {b.rect.x + b.rect.w / 2, b.rect.y + b.rect.h / 2};
    spot.reachable = on && b.isActiveAndEnabled() && pf::buttonAt(world, spot.centre) == &b;
    frame.buttons.push_back(spot);
  }

  void text(const pf::Text& t) {
    if (t.text.empty()) return;
    CellRect s = spanOf(l, t.rect);
    std::vector<std::string> lines = wrapText(t.text, std::max(1, s.w));
    const int n = static_cast<int>(lines.size());
    // More lines than rows: take rows above and below the middle one. A single row 10 with 3 lines
    // becomes rows 9 to 11. Lines that the screen's edge still cuts off are not drawn.
    if (n > s.h) s = clip({s.x, s.y + (s.h - 1) / 2 - (n - 1) / 2, s.w, n}, l.screen);
    const int top = s.y + (s.h - std::min(n, s.h)) / 2;
    for (int i = 0; i < n && i < s.h; ++i) {
      const std::string line = fitWidth(lines[static_cast<size_t>(i)], s.w);
      const int x = s.x + (s.w - textWidth(line)) / 2;
      const int y = top + i;
      int col = x;
      // Goes character by character because the background may change along the line, and the text
      // colour is blended with it. Zero-width characters are left out.
      for (size_t k = 0; k < line.size();) {
        const char32_t cp = nextCodepoint(line, k);
        const int cw = codepointWidth(cp);
        if (cw == 0) continue;
        Style st = withBg(Style{}, bgOf(out, col, y));
        st = withFg(st, over(st.bg, t.color));
        st.bold = t.fontSize >= 34;
        out.put(col, y, cp, st);
        col += cw;
      }
    }
  }

  // A button's object is drawn whole at the first of its controls to come up; done then skips the
  // rest, or its image would be blended over the finished button again. Only one object is
  // remembered, so this relies on an object's controls coming one after another.
  void draw() {
    const pf::GameObject* done = nullptr;
    for (pf::Control* c : world.findAll<pf::Control>()) {
      if (!c->enabled()) continue;
      const pf::GameObject& o = c->gameObject();
      if (&o == done) continue;
      if (auto* b = o.getComponent<pf::Button>(); b && b->enabled()) {
        const pf::Image* img = b->targetGraphic.get();
        if (!img) img = o.getComponent<pf::Image>();
        button(*b, img);
        done = &o;
      } else if (auto* img = dynamic_cast<pf::Image*>(c)) {
        if (coversScreen(img->rect))
          panel(*img);
        else
          image(*img);
      } else if (auto* t = dynamic_cast<pf::Text*>(c)) {
        // A button's caption is drawn with its button.
        const pf::Transform* parent = o.transform().parent();
        if (parent && parent->gameObject().getComponent<pf::Button>()) continue;
        text(*t);
      }
    }
  }
};

void drawStatus(CellBuffer& out, const Layout& l, const ViewOptions& opt) {
  if (l.statusRow < 0) return;
  Style st = withFg(withBg(Style{}, Rgb{34, 34, 42}), Rgb{205, 205, 212});
  out.fill(0, l.statusRow, out.width(), 1, st);
  const int w = out.width();
  const std::string left = fitWidth(opt.statusLeft, std::max(0, w - 2));
  const int used = out.print(1, l.statusRow, left, withFg(st, kWhite), w - 2);
  // One blank at either end and three between the texts: 80 columns with 20 used on the left leave
  // 55.
  const int room = w - 2 - used - 3;
  if (room > 0) {
    // The key help is entries two spaces apart: it loses whole entries from its end, since a
    // key cut in the middle says nothing. A notice is cut short.
    std::string right = opt.statusRight;
    if (right.find("  ") != std::string::npos)
      while (textWidth(right) > room) {
        // Each pass drops the last entry with its separator. A lone entry that is still too wide
        // goes altogether, so the loop ends.
        const size_t cut = right.rfind("  ");
        right.resize(cut == std::string::npos ? 0 : cut);
      }
    right = fitWidth(right, room);
    Style dim = withFg(st, Rgb{160, 160, 170});
    out.print(w - 1 - textWidth(right), l.statusRow, right, dim);
  }
}

void drawTooSmall(CellBuffer& out, const Layout& l) {
  const std::string message = "The terminal is too small for this board. It needs " + std::to_string(l.needCols) +
                              " x " + std::to_string(l.needRows) + " characters; this one has " +
                              std::to_string(l.cols) + " x " + std::to_string(l.rows) +
                              ". Enlarge the window or make the font smaller. q quits.";
  const std::vector<std::string> lines = wrapText(message, std::max(1, out.width() - 2));
  const int rows = std::max(1, l.statusRow < 0 ? out.height() : l.statusRow);
  const int top = std::max(0, (rows - static_cast<int>(lines.size())) / 2);
  Style st = withFg(Style{}, kWhite);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int y = top + static_cast<int>(i);
    if (y >= rows) break;
    out.print(std::max(0, (out.width() - textWidth(lines[i])) / 2), y, lines[i], withBg(st, bgOf(out, 0, y)));
  }
}

// The legend in the rows right under the board, as many of its items a line as fit, once
// the controls are drawn: only where all of it finds rows of bare background (`around`), so
// it covers no control, panel or prompt.
void drawLegend(CellBuffer& out, const std::vector<std::string>& items, const CellRect& at, Rgb around) {
  if (items.empty() || at.empty()) return;
  std::vector<std::string> lines{""};
  // Lines are filled greedily: in 20 columns, items 8, 9 and 6 wide make one line of 8 + 2 + 9 =
  // 19, and the third starts another. An item wider than the area drops the whole legend.
  for (const std::string& item : items) {
    const std::string longer = lines.back().empty() ? item : lines.back() + "  " + item;
    if (textWidth(longer) <= at.w) lines.back() = longer;
    else lines.push_back(item);
    if (textWidth(lines.back()) > at.w) return;
  }
  if (static_cast<int>(lines.size()) > at.h) return;
  auto xOf = [&](const std::string& line) { return at.x + std::max(0, (at.w - textWidth(line)) / 2); };
  // All cells are checked before any is written, so the legend shows whole or not at all.
  for (size_t i = 0; i < lines.size(); ++i) {
    const int y = at.y + static_cast<int>(i);
    for (int x = xOf(lines[i]); x < xOf(lines[i]) + textWidth(lines[i]); ++x)
      if (!out.inside(x, y) || out.at(x, y).text() != " " || !(bgOf(out, x, y) == around)) return;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const int y = at.y + static_cast<int>(i), x = xOf(lines[i]);
    out.print(x, y, lines[i], withBg(withFg(Style{}, mix(readable(around), around, 0.3f)), around));
  }
}

}  // namespace

// colOf and rowOf give fractional cells, with y turned over: y = kScreenHeight is the screen's top
// row. toPixels is their inverse; with an empty screen it returns the middle, since it would
// otherwise divide by zero.
double Layout::colOf(float px) const { return screen.x + px * screen.w / kScreenWidth; }
double Layout::rowOf(float py) const { return screen.y + (kScreenHeight - py) * screen.h / kScreenHeight; }
pf::Vec2 Layout::toPixels(double col, double row) const {
  if (screen.empty()) return {kScreenWidth / 2, kScreenHeight / 2};
  return {static_cast<float>((col - screen.x) * kScreenWidth / screen.w),
          static_cast<float>(kScreenHeight - (row - screen.y) * kScreenHeight / screen.h)};
}

// Tries the overlay first, then the board beside the screen, then gives up. The second case serves
// a board too tall for the band but not for the full height; one too wide for the terminal fails
// both.
Layout computeLayout(int cols, int rows, int boardCols, int boardRows) {
  Layout l;
  l.cols = cols;
  l.rows = rows;
  const int h = rows - 1;  // the last row is the status line
  l.statusRow = rows >= 1 ? rows - 1 : -1;
  // The smallest terminal for the overlay layout, which is what a message asks for.
  int needH = kMinScreenRows;
  while (bandBottom(needH) - bandTop(needH) < boardRows && needH < 4000) ++needH;
  // The extra row is the status line. The search above stops at 4000 rows, so a huge board cannot
  // keep it going.
  l.needCols = std::max(kMinScreenCols, boardCols);
  l.needRows = needH + 1;

  if (cols >= kMinScreenCols && h >= kMinScreenRows) {
    const int top = bandTop(h), bandH = bandBottom(h) - top;
    if (boardCols <= cols && boardRows <= bandH) {
      l.mode = Layout::Mode::overlay;
      const int sw = screenWidthFor(h, cols);
      l.screen = {(cols - sw) / 2, 0, sw, h};
      l.board = {(cols - boardCols) / 2, top + (bandH - boardRows) / 2, boardCols, boardRows};
      // Nothing but the background lies beside the screen, so the legend may reach out there.
      l.legend = {1, l.board.y + boardRows, cols - 2, h - (l.board.y + boardRows)};
      return l;
    }
    // One blank column lies left of the board and one right of it: a board of 60 in 120 columns
    // takes columns 1 to 60 and leaves 58, from 62 on, in which the screen is centred.
    const int side = cols - boardCols - 2;
    if (side >= kMinScreenCols && boardRows <= h) {
      l.mode = Layout::Mode::beside;
      const int sw = screenWidthFor(h, side);
      l.board = {1, (h - boardRows) / 2, boardCols, boardRows};
      l.screen = {boardCols + 2 + (side - sw) / 2, 0, sw, h};
      l.legend = {1, l.board.y + boardRows, boardCols, h - (l.board.y + boardRows)};
      return l;
    }
  }
  l.mode = Layout::Mode::tooSmall;
  return l;
}

// Searched backwards, as later buttons are drawn over earlier ones. The result points into buttons
// and holds only while that list is unchanged.
const ButtonSpot* ViewFrame::buttonAt(int col, int row) const {
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
    if (it->reachable && it->button && it->cells.contains(col, row)) return &*it;
  return nullptr;
}

std::vector<const ButtonSpot*> ViewFrame::tabStops() const {
  std::vector<const ButtonSpot*> stops;
  for (const ButtonSpot& s : buttons)
    if (s.reachable && s.button) stops.push_back(&s);
  // Reading order: by top row, then left to right. The stable sort keeps buttons with the same
  // corner in drawing order.
  std::stable_sort(stops.begin(), stops.end(), [](const ButtonSpot* a, const ButtonSpot* b) {
    return a->cells.y != b->cells.y ? a->cells.y < b->cells.y : a->cells.x < b->cells.x;
  });
  return stops;
}

// May be null, when the loader has no level or there is neither loader nor intro; drawScene then
// shows the controls without a board.
const pf::GameObject* sceneRoot(pf::World& world) {
  if (LevelLoader* loader = world.findOne<LevelLoader>()) return loader->currentLevel.get();
  const pf::GameObject* intro = world.findByName("Intro");
  return intro && !intro->destroyed() ? intro : nullptr;
}

ViewFrame drawScene(pf::World& world, CellBuffer& out, const ViewOptions& options) {
  ViewFrame frame;
  const pf::GameObject* root = sceneRoot(world);
  // Around the board: the level's base colour, darkened, so that texts read on any terminal.
  Rgb around{16, 16, 22};
  if (root)
    if (const auto* game = root->getComponentInChildren<GameManager>())
      around = mix(toRgb(game->baseColor), kBlack, 0.6f);
  out.clear(withFg(withBg(Style{}, around), kWhite));

  BoardGeometry g = root ? boardGeometry(*root) : BoardGeometry{};
  frame.layout = computeLayout(out.width(), out.height(), g.cols(), g.rows());
  // A small board grows where the terminal has room for it, laid out as it would be at one.
  for (int scale = 3; scale > 1 && g.valid && frame.layout.mode != Layout::Mode::tooSmall; --scale) {
    BoardGeometry big = g;
    big.scale = scale;
    const Layout l = computeLayout(out.width(), out.height(), big.cols(), big.rows());
    // Scale 3 is tried before 2, and the first that keeps the layout mode wins: a board must not
    // grow so far that it moves from the overlay to the side.
    if (l.mode != frame.layout.mode) continue;
    g = big;
    frame.layout = l;
    break;
  }
  const Layout& l = frame.layout;
  if (l.mode == Layout::Mode::tooSmall) {
    drawTooSmall(out, l);
    drawStatus(out, l, options);
    return frame;
  }
  if (root && g.valid) drawBoard(out, *root, g, l.board);
  frame.boardCentreCol = l.board.x + l.board.w / 2.0;
  frame.boardCentreRow = l.board.y + l.board.h / 2.0;
  const float rowPixels = kScreenHeight / static_cast<float>(std::max(1, l.screen.h));
  if (l.mode == Layout::Mode::overlay) {
    frame.boardCentre = l.toPixels(frame.boardCentreCol, frame.boardCentreRow);
    frame.pixelsPerCell = rowPixels;
  } else {
    // Beside the screen the board stands for the band of the screen it would lie in.
    const float band = kBandTopPx - kBandBottomPx;
    frame.boardCentre = {kScreenWidth / 2, (kBandTopPx + kBandBottomPx) / 2};
    // The smallest of the three scales, so that the board fits the band both ways. Its width is
    // halved because two columns count as one row's height.
    frame.pixelsPerCell = std::min({rowPixels, band / static_cast<float>(l.board.h + g.scale),
                                    kScreenWidth / static_cast<float>(l.board.w / 2 + g.scale)});
  }
  UiPainter ui{world, out, l, options, frame};
  ui.draw();
  if (root && g.valid) drawLegend(out, boardLegend(*root), l.legend, around);
  drawStatus(out, l, options);
  return frame;
}

}  // namespace tomeli::term
