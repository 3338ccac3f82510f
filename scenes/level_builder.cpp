#include "scenes/level_builder.h"

#include <cmath>
#include <map>
#include <memory>

#include "board/controls.h"
#include "board/game_manager.h"
#include "board/movement.h"
#include "board/target_point.h"
#include "devices/color_grabber.h"
#include "devices/move_cube.h"
#include "devices/portal.h"
#include "devices/rotator.h"
#include "feedback/design_effects.h"
#include "feedback/fade_in.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace tomeli {

pf::Color toColor(const LevelColor& c) { return {c.r, c.g, c.b, c.a}; }

namespace {

struct Materials {
  std::map<char, pf::MaterialPtr> palette;
  pf::MaterialPtr base, connector, charge;
};

pf::Vec3 at(const LevelDesc& level, const Cell& c, float y = 0) {
  BoardXZ p = level.board(c);
  return {static_cast<float>(p.x), y, static_cast<float>(p.z)};
}

// No slide passes: an obstacle, outside the board (also beyond the grid), or a rotator's hub.
bool closedAt(const LevelDesc& level, int col, int row) {
  const Cell* c = level.cellAt(col, row);
  return !c || c->closed() || c->has(PieceKind::rotator);
}

pf::GameObject& object(pf::World& w, pf::Transform& parent, const std::string& name, pf::Vec3 pos,
                       const std::string& tag = "Untagged") {
  pf::GameObject& o = w.create(name, &parent);
  o.tag = tag;
  o.transform().localPosition = pos;
  return o;
}

pf::Collider& box(pf::GameObject& o, float size, bool trigger) {
  auto& c = o.addComponent<pf::Collider>();
  c.size = {size, size, size};
  c.isTrigger = trigger;
  return c;
}

pf::MeshRenderer& mesh(pf::GameObject& o, const std::string& shape, const pf::MaterialPtr& m) {
  auto& r = o.addComponent<pf::MeshRenderer>();
  r.mesh = shape;
  r.sharedMaterial = m;
  return r;
}

using CellKey = std::pair<int, int>;

// Objects the devices refer to, by cell.
struct Built {
  std::map<CellKey, pf::GameObject*> paths;
};

CellKey cellOf(const Cell& c) { return {c.col, c.row}; }

const Cell* uniqueCell(const LevelDesc& level, char symbol) {
  const Cell* found = nullptr;
  for (const Cell& c : level.cells)
    if (c.symbol == symbol) {
      if (found) return nullptr;
      found = &c;
    }
  return found;
}

// A rotator's forward axis points up to turn clockwise seen from above (+90 degrees about
// +y takes +z to +x), down to turn counter-clockwise.
pf::Quat hubRotation(bool clockwise) { return pf::Quat::euler(clockwise ? -90.0f : 90.0f, 0, 0); }

void buildDevices(const LevelDesc& level, const Materials& mats, const Built& built, Controls& controls,
                  pf::Transform& parent) {
  pf::World& w = parent.gameObject().world();

  // Portal doors, paired by name; the two doors of a pair share a colour of their own.
  static const pf::Color kDoorColours[] = {{0.35f, 0.85f, 1.0f, 1}, {1.0f, 0.55f, 0.95f, 1}, {1.0f, 0.75f, 0.3f, 1},
                                           {0.6f, 1.0f, 0.45f, 1}, {0.75f, 0.65f, 1.0f, 1}};
  std::map<std::string, pf::MaterialPtr> doorMaterials;
  std::map<std::string, std::vector<Portal*>> doors;
  for (const Cell& c : level.cells)
    if (const Piece* p = c.find(PieceKind::door)) {
      pf::MaterialPtr& colour = doorMaterials[p->name];
      if (!colour) colour = pf::makeMaterial("door " + p->name, kDoorColours[(doorMaterials.size() - 1) % 5]);
      auto& o = object(w, parent, "Door " + p->name, at(level, c), "Portal");
      auto& portal = o.addComponent<Portal>();
      portal.myCollider = &box(o, kVolumeSize, true);
      portal._controls = &controls;
      mesh(object(w, o.transform(), "Visual", {0, -0.48f, 0}), "door", colour);
      doors[p->name].push_back(&portal);
    }
  for (auto& [name, pair] : doors) {
    if (pair.size() != 2) continue;  // the parser refuses anything but pairs
    for (int i = 0; i < 2; ++i) {
      pair[i]->otherDoor = &pair[1 - i]->transform();
      pair[i]->otherDoorScript = pair[1 - i];
    }
  }

  // Rotators, with their arms below them in the hierarchy so that the arms turn with them.
  std::map<CellKey, Rotator*> hubs;
  for (const Cell& c : level.cells)
    if (const Piece* p = c.find(PieceKind::rotator)) {
      auto& o = object(w, parent, std::string("Rotator ") + (p->clockwise ? "cw" : "ccw"), at(level, c), "BlockRay");
      o.transform().localRotation = hubRotation(p->clockwise);
      box(o, 1.0f, false);
      mesh(o, "rotator", mats.connector);
      auto& r = o.addComponent<Rotator>();
      r._controls = &controls;
      auto& charge = object(w, o.transform(), "Charge", {});
      mesh(charge, "rotator-charge", mats.charge);
      charge.setActive(false);
      r.charge = &charge;
      hubs[cellOf(c)] = &r;
    }
  for (const Cell& c : level.cells)
    if (const Piece* p = c.find(PieceKind::arm)) {
      auto hub = hubs.find({p->refCol, p->refRow});
      if (hub == hubs.end()) continue;
      auto& o = object(w, parent, "Arm", at(level, c));
      o.transform().setParent(&hub->second->transform(), true);
      auto& arm = o.addComponent<RotatorArm>();
      arm._myRotator = hub->second;
      arm._myCollider = &box(o, kVolumeSize, true);
      // The arm's beam reaches towards its hub.
      const pf::Vec3 toHub = hub->second->transform().position() - o.transform().position();
      pf::GameObject& visual = object(w, o.transform(), "Visual", {});
      visual.transform().localRotation =
          pf::Quat::euler(0, std::atan2(-toHub.z, toHub.x) * 180.0f / 3.14159265f, 0);
      mesh(visual, "arm", mats.connector);
    }

  // Colour changers and the drops that carry their colour to paths.
  std::map<CellKey, ColorGrabber*> changers;
  for (const Cell& c : level.cells)
    if (const Piece* p = c.find(PieceKind::changer)) {
      auto& o = object(w, parent, std::string("Changer ") + p->color, at(level, c));
      box(o, kVolumeSize, true);
      auto& g = o.addComponent<ColorGrabber>();
      g.currentMaterial = pf::makeMaterial(std::string("changer ") + p->color, toColor(level.palette.at(p->color)));
      mesh(object(w, o.transform(), "Visual", {0, -0.45f, 0}), "changer", g.currentMaterial);
      changers[cellOf(c)] = &g;
    }
  for (const Cell& c : level.cells)
    if (const Piece* p = c.find(PieceKind::drop)) {
      const Cell* from = uniqueCell(level, p->ref);
      if (!from || !changers.count(cellOf(*from))) continue;
      ColorGrabber* g = changers.at(cellOf(*from));
      for (const Cell& target : level.cells) {
        if (target.symbol != p->ref2) continue;
        auto path = built.paths.find(cellOf(target));
        if (path == built.paths.end()) continue;
        auto& o = object(w, g->transform(), "Drop", {});
        auto& r = mesh(o, "drop", g->currentMaterial);
        (void)r;
        auto& d = o.addComponent<ColorDrops>();
        d._colorGrabber = g;
        d.target = &path->second->transform();
        d.colorPath = path->second->getComponent<pf::MeshRenderer>();
        d.colorBlocker = path->second->transform().find("Rim")->gameObject().getComponent<pf::MeshRenderer>();
        o.setActive(false);
        g->colorDrops.push_back(&o);
      }
    }

  for (const Cell& c : level.cells)
    if (c.has(PieceKind::cube)) {
      auto& o = object(w, parent, "Keyboard Cube", at(level, c), "Cube");
      box(o, kBlockSize, false);
      mesh(o, "cube", mats.connector);
      auto it = level.settings.find("cubeTime");
      o.addComponent<MoveCube>().time = it == level.settings.end() ? 0.15f : it->second;
    }
}

float setting(const LevelDesc& level, const char* name, float fallback) {
  auto it = level.settings.find(name);
  return it == level.settings.end() ? fallback : it->second;
}

void build(const LevelDesc& level, const Materials& mats, pf::GameObject& root) {
  pf::World& w = root.world();
  pf::Transform& top = root.transform();
  Built built;

  // The level's logic lives on one object.
  pf::GameObject& logic = object(w, top, "Level Logic", {});
  auto& game = logic.addComponent<GameManager>();
  auto& controls = logic.addComponent<Controls>();
  auto& design = logic.addComponent<DesignEffects>();
  controls._game = &game;
  controls._design = &design;
  design._style = level.style == LevelStyle::scale ? DesignStyle::scale : DesignStyle::slide;
  design.punchSize = setting(level, "punchSize", design.punchSize);
  for (auto& [letter, m] : mats.palette) {
    game.materials.push_back(m);
    game.levelColors.push_back(toColor(level.palette.at(letter)));
  }
  game.baseColor = toColor(level.base);
  game.baseMat = mats.base;
  game.connectorColor = toColor(level.connector);
  game.connectorMat = mats.connector;

  // Every floor tile is a design part: the swipe effect jolts the floor, and in the scale
  // style each tile breathes about its own centre, so the floor never pulls away from the
  // walls around it.
  pf::GameObject& board = object(w, top, "Board", {});
  pf::GameObject& pieces = object(w, top, "Pieces", {});

  for (const Cell& c : level.cells) {
    const std::string where = " " + std::to_string(c.col) + "," + std::to_string(c.row);
    if (!c.onBoard) continue;
    if (c.closed()) {
      auto& o = object(w, pieces.transform(), "Obstacle" + where, at(level, c), "BlockRay");
      box(o, 1.0f, false);
      mesh(o, "cube", mats.connector);
      continue;
    }
    // Named "Floor" so that the board's invariants can tell floor from outside.
    mesh(object(w, board.transform(), "Floor" + where, at(level, c, -0.5f), "Design"), "quad", mats.base);

    // Resting point: a line ends here (the next cell in some direction is closed), a block
    // must be able to stop on a device here, or a colour path comes next (a block of another
    // colour stops in front of it). Never on a path itself: no block may come to rest on a
    // gate of another colour, so a path at the end of a line is a dead end for every block.
    bool device = c.has(PieceKind::door) || c.has(PieceKind::arm) || c.has(PieceKind::changer);
    if (c.has(PieceKind::rotator)) continue;
    auto endsHere = [&](int col, int row) {
      const Cell* n = level.cellAt(col, row);
      return closedAt(level, col, row) || (n && n->has(PieceKind::path));
    };
    if (!c.has(PieceKind::path) && (device || endsHere(c.col + 1, c.row) || endsHere(c.col - 1, c.row) ||
                                    endsHere(c.col, c.row + 1) || endsHere(c.col, c.row - 1)))
      box(object(w, pieces.transform(), "Wall" + where, at(level, c), "Wall"), kRestingSize, false);

    if (const Piece* p = c.find(PieceKind::path)) {
      auto& o = object(w, pieces.transform(), std::string("Path ") + p->color + where, at(level, c), "ColorPath");
      box(o, 1.0f, false);
      // The gate's colour is this renderer's material; the rim shows it on the floor too.
      mesh(o, "path", mats.palette.at(p->color));
      mesh(object(w, o.transform(), "Rim", {0, -0.49f, 0}), "path-rim", mats.palette.at(p->color));
      built.paths[{c.col, c.row}] = &o;
    }
    if (const Piece* p = c.find(PieceKind::target)) {
      auto& o = object(w, pieces.transform(), std::string("Target ") + p->color + where, at(level, c));
      box(o, kVolumeSize, true);
      auto& t = o.addComponent<TargetPoint>();
      t._game = &game;
      t.myMesh = &mesh(object(w, o.transform(), "Visual", {0, -0.49f, 0}), "target", mats.palette.at(p->color));
      game.targets.push_back(&t);
    }
  }

  buildDevices(level, mats, built, controls, pieces.transform());

  // Blocks come after the board so that they draw on top and are found in grid order.
  for (const Cell& c : level.cells) {
    const Piece* p = c.find(PieceKind::block);
    if (!p) continue;
    auto& o = object(w, top, std::string("Block ") + p->color, at(level, c), "Block");
    box(o, kBlockSize, false);
    o.addComponent<pf::Rigidbody>();
    auto& m = o.addComponent<Movement>();
    pf::GameObject& visual = object(w, o.transform(), "Visual", {});
    m.myMesh = &mesh(visual, "cube", mats.palette.at(p->color));
    m.myBlock = &visual.transform();
    pf::GameObject& dot = object(w, visual.transform(), "Charge", {0, 0.5f, 0});
    mesh(dot, "dot", mats.charge);
    dot.setActive(false);
    m.chargeDot = &dot;
    m._game = &game;
    m._control = &controls;
    m.shakeStrength = setting(level, "shakeStrength", m.shakeStrength);
    m.shakeDecay = setting(level, "shakeDecay", m.shakeDecay);
  }

  // A slide never leaves the board: every cell outside it that borders a floor cell is closed
  // by an invisible blocker, also beyond the grid's edge.
  for (int row = -1; row <= level.rows; ++row)
    for (int col = -1; col <= level.cols; ++col) {
      const Cell* c = level.cellAt(col, row);
      if (c && c->onBoard) continue;
      bool borders = false;
      for (auto [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const Cell* n = level.cellAt(col + dc, row + dr);
        borders = borders || (n && !n->closed());
      }
      if (!borders) continue;
      pf::Vec3 pos{static_cast<float>(col), 0, static_cast<float>(level.rows - 1 - row)};
      box(object(w, pieces.transform(), "Edge", pos, "BlockRay"), 1.0f, false);
    }

  if (level.handRight) {
    auto& hand = object(w, top, "Hand Right", handSpot(level));
    hand.addComponent<pf::SpriteRenderer>().sprite = "hand-right";
    controls.rightSwipeHandTut = &hand;
  }
  if (level.handUp) {
    auto& hand = object(w, top, "Hand Up", handSpot(level, 1));
    hand.addComponent<pf::SpriteRenderer>().sprite = "hand-up";
    controls.upSwipeHandTut = &hand;
  }

  pf::GameObject& fade = object(w, top, "Fade", {});
  auto& sprite = fade.addComponent<pf::SpriteRenderer>();
  sprite.sprite = "fade";
  sprite.order = 100;
  pf::Color base = toColor(level.base);
  sprite.color = {base.r, base.g, base.b, 0};
  fade.addComponent<FadeIn>().duration = 1.0f;
  fade.setActive(false);
  game.fadeIn = &fade;
}

}  // namespace

pf::Prefab levelTemplate(const LevelDesc& level) {
  auto mats = std::make_shared<Materials>();
  for (auto& [letter, colour] : level.palette)
    mats->palette[letter] = pf::makeMaterial(std::string("colour ") + letter, toColor(colour));
  mats->base = pf::makeMaterial("base", toColor(level.base));
  mats->connector = pf::makeMaterial("connector", toColor(level.connector));
  mats->charge = pf::makeMaterial("charge", {1, 1, 1, 1});
  auto desc = std::make_shared<LevelDesc>(level);
  return [desc, mats](pf::GameObject& root) { build(*desc, *mats, root); };
}

}  // namespace tomeli
