// The physics indexes against the full scans they replace, on random boards (stacked parents,
// turns, scales, triggers, bodies, switched-off and destroyed colliders, ties on one cell,
// boxes that are not numbers): the grid's casts (along rows and columns, diagonal, from inside
// a box, off the board, zero length) return the same hits in the same order with the same
// distances, and the contact sweep finds the same volume-body pairs in the same order, also
// after things move between queries.
#include <gtest/gtest.h>

#include <vector>

#include "platform/world.h"

namespace {

using pf::Collider;
using pf::GameObject;
using pf::RayHit;
using pf::Transform;
using pf::Vec3;

// A board whose contents and later queries all draw on one generator, so the seed in a failure
// message is enough to replay the case. It must be used in the same order each time, since every
// draw shifts the ones after it.
struct RandomBoard {
  pf::World world;
  pf::Random rng;
  std::vector<pf::Ref<GameObject>> objects;  // empty once destroyed

  explicit RandomBoard(uint64_t seed) : rng(seed) {
    GameObject& level = world.create("level");
    level.transform().localPosition = {rng.range(-3, 3), 0, rng.range(-3, 3)};
    GameObject& turned = world.create("rotator", &level.transform());
    turned.transform().localPosition = {5, 0, 5};
    turned.transform().localRotation = pf::Quat::euler(0, rng.range(0, 90), 0);
    const int n = rng.rangeInt(5, 120);
    for (int i = 0; i < n; ++i) {
      // The upper bound of rangeInt() is exclusive, as the array lookups below rely on. Kinds run
      // from 0 to 11, so about one object in twelve gets a given peculiarity.
      const int kind = rng.rangeInt(0, 12);
      // Kind 0 hangs under the turned parent, so its box is generally not aligned with the world
      // axes.
      GameObject& o = world.create("o", kind == 0 ? &turned.transform() : &level.transform());
      // Mostly on cell centres (shared cells give ties), sometimes anywhere.
      const bool onCell = rng.value() < 0.8f;
      // Whole coordinates from -2 to 13 give 256 cells for up to 119 objects, so shared cells are
      // common and the order of equal hits gets tested.
      o.transform().localPosition = onCell ? Vec3{static_cast<float>(rng.rangeInt(-2, 14)), 0,
                                                  static_cast<float>(rng.rangeInt(-2, 14))}
                                           : Vec3{rng.range(-3, 15), rng.range(-0.5f, 0.5f), rng.range(-3, 15)};
      if (kind == 1) o.transform().localScale = {rng.range(0.2f, 3), 1, rng.range(0.2f, 3)};
      // Mirrors the box, so bounds worked out from a signed width would come out with their ends
      // swapped.
      if (kind == 2) o.transform().localScale = {-1, 1, 1};
      o.tag = rng.value() < 0.5f ? "Block" : "Wall";
      auto& c = o.addComponent<Collider>();
      if (kind == 3) c.isTrigger = true;
      // Up to 6 long in z, so one box can reach across several cells and has to be found from each
      // of them.
      if (kind == 4) c.size = {rng.range(0.1f, 2), 1, rng.range(0.1f, 6)};
      // Moves the box away from its object, so filing a collider by the object's position alone
      // would put it in the wrong place.
      if (kind == 5) c.center = {rng.range(-1, 1), 0, rng.range(-1, 1)};
      if (kind == 6) c.setEnabled(false);
      if (kind == 7) o.setActive(false);
      if (kind == 8 || kind == 9 || rng.value() < 0.3f) o.addComponent<pf::Rigidbody>();
      if (kind == 9) c.isTrigger = true;
      // A NaN or infinite scale gives bounds that cannot be turned into cell numbers; both
      // searches must still agree on such a box. It is kept rare, about one object in 120.
      if (kind == 10 && rng.value() < 0.1f) o.transform().localScale = {rng.value() < 0.5f ? NAN : INFINITY, 1, 1};
      if (kind == 11) o.addComponent<Collider>().isTrigger = true;  // a volume on a body's own object
      objects.push_back(pf::Ref<GameObject>(&o));
    }
  }

  // Null when the chosen object is gone, so callers have to check. The list is never empty, as a
  // board has at least five objects.
  GameObject* any() { return objects[static_cast<size_t>(rng.rangeInt(0, static_cast<int>(objects.size())))].get(); }

  Vec3 rayStart() {
    // Starting at an object often means starting inside its box. If the chosen object is gone,
    // control falls through to the random point, which may lie off the board.
    if (rng.value() < 0.6f)
      if (GameObject* o = any()) return o->transform().position();
    return {rng.range(-6, 18), rng.range(-1, 1), rng.range(-6, 18)};
  }
  Vec3 rayDirection() {
    static const Vec3 axes[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    // Most casts follow a row or a column; the rest are slanted, also slightly in y, and are not
    // normalised.
    if (rng.value() < 0.7f) return axes[rng.rangeInt(0, 4)];
    return {rng.range(-1, 1), rng.range(-0.2f, 0.2f), rng.range(-1, 1)};
  }

  // Moves, turns, switches or destroys a few things, as frames of play do between casts.
  void stir() {
    for (int k = rng.rangeInt(0, 4); k > 0; --k) {
      GameObject* alive = any();
      // May be null once the first object is destroyed; moved objects then go to the top level
      // instead of under its topmost ancestor.
      GameObject* root = objects[0].get();
      if (!alive) continue;
      GameObject& o = *alive;
      switch (rng.rangeInt(0, 6)) {
        case 0: o.transform().localPosition += Vec3{rng.range(-1, 1), 0, rng.range(-1, 1)}; break;
        // Sets a world position, unlike the local nudge above, so objects under a turned or
        // shifted parent can land on whole coordinates too.
        case 1: o.transform().setPosition({static_cast<float>(rng.rangeInt(0, 12)), 0, static_cast<float>(rng.rangeInt(0, 12))}); break;
        case 2: o.setActive(!o.activeSelf()); break;
        // Each object was given a collider when the board was built, so the lookup needs no null
        // check.
        case 3: o.getComponent<Collider>()->size = {rng.range(0.5f, 2), 1, rng.range(0.5f, 2)}; break;
        case 4: o.transform().setParent(root ? &root->transform().root() : nullptr); break;
        // Often no step follows before the next query, so the searches also meet objects that are
        // destroyed but not yet freed.
        case 5: if (rng.value() < 0.2f) world.destroy(o); break;
      }
    }
    if (rng.value() < 0.3f) world.step(1.0f / 60);  // frees what was destroyed
  }
};

std::string describe(const std::vector<RayHit>& hits) {
  std::string s;
  for (auto& h : hits) s += std::to_string(h.order) + "@" + std::to_string(h.distance) + " ";
  return s;
}

TEST(RayGrid, AnswersExactlyWhatTheFullScanAnswersOnRandomBoards) {
  std::vector<RayHit> grid, scan;
  size_t hits = 0;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    RandomBoard b(seed);
    for (int cast = 0; cast < 60; ++cast) {
      // Nine casts in a row see an unchanged world and may share one index; the change before the
      // tenth must be noticed.
      if (cast % 10 == 9) b.stir();
      const Vec3 from = b.rayStart(), dir = b.rayDirection();
      const float length = b.rng.value() < 0.1f ? 0.0f : b.rng.range(0.5f, 25);
      // Both vectors are reused from cast to cast, so each query must replace the old contents,
      // not append to them.
      b.world.physics().raycastAll(from, dir, length, grid);
      b.world.physics().raycastAllBruteForce(from, dir, length, scan);
      // Stops the test when the counts differ, so the loop below cannot read past the end of the
      // shorter list.
      ASSERT_EQ(grid.size(), scan.size()) << "seed " << seed << " cast " << cast << "\n grid " << describe(grid)
                                          << "\n scan " << describe(scan);
      for (size_t i = 0; i < grid.size(); ++i) {
        ASSERT_EQ(grid[i].collider, scan[i].collider) << "seed " << seed << " cast " << cast << " hit " << i;
        ASSERT_EQ(grid[i].transform, scan[i].transform);
        // Compared exactly, not within a tolerance: the index may only choose which boxes are
        // tested, not alter how a distance is computed.
        ASSERT_EQ(grid[i].distance, scan[i].distance);
      }
      hits += grid.size();
    }
  }
  // Without this the test could pass on empty results; 200 boards with 60 casts each make 12000
  // casts.
  EXPECT_GT(hits, 5000u) << "the boards must give the casts something to find";
}

TEST(ContactSweep, FindsExactlyThePairsTheFullScanFindsOnRandomBoards) {
  std::vector<pf::Physics::Pair> sweep, scan;
  size_t pairs = 0;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    RandomBoard b(seed);
    for (int pass = 0; pass < 30; ++pass) {
      // Changes can come before each pass, so pairs kept from the last pass, or an order sorted
      // for it, may be out of date.
      b.stir();
      b.world.physics().overlapping(sweep);
      b.world.physics().overlappingByFullScan(scan);
      // Compares the lists element by element, so the same pairs in another order also fail.
      ASSERT_EQ(sweep, scan) << "seed " << seed << " pass " << pass;
      pairs += scan.size();
    }
  }
  EXPECT_GT(pairs, 2000u) << "the boards must give the volumes something to touch";
}

TEST(RayGrid, AWorldTooWideForAGridStillAnswersByTheFullScan) {
  pf::World world;
  GameObject& near = world.create("near");
  near.transform().localPosition = {3, 0, 0};
  near.addComponent<Collider>();
  GameObject& far = world.create("far");
  // Ten million units away on both axes, so a grid covering both colliders would need an enormous
  // number of cells.
  far.transform().localPosition = {1e7f, 0, 1e7f};
  far.addComponent<Collider>();
  std::vector<RayHit> hits;
  world.physics().raycastAll({0, 0, 0}, {1, 0, 0}, 20, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].transform, &near.transform());
  // The box is one unit wide and centred at x = 3, so the ray enters it at 3 - 0.5 = 2.5.
  EXPECT_FLOAT_EQ(hits[0].distance, 2.5f);
}

}  // namespace

namespace {

// Logs every touch as "who.begin other" / "who.end other".
class TouchLog : public pf::Component {
 public:
  // The touch hooks use this without a null check, so it must be set before the first step that
  // could report a touch.
  std::vector<std::string>* log = nullptr;

 protected:
  void onTouchBegin(Collider& other) override { log->push_back(gameObject().name + ".begin " + other.gameObject().name); }
  void onTouchEnd(Collider& other) override { log->push_back(gameObject().name + ".end " + other.gameObject().name); }
};

// A random world played for a while with random changes of every kind that moves, adds or
// switches a collider; everything it heard and every cast it made, as text. With `recount`
// the pose count is moved before every pass and cast, so nothing is ever taken as unchanged.
std::vector<std::string> playRandomWorld(uint64_t seed, bool recount) {
  // Declared before the world and so destroyed after it, because the components keep pointers to
  // it.
  std::vector<std::string> log;
  pf::World world;
  pf::Random rng(seed);
  std::vector<pf::Ref<GameObject>> all;  // empty once destroyed
  auto pick = [&]() -> GameObject* { return all[static_cast<size_t>(rng.rangeInt(0, static_cast<int>(all.size())))].get(); };
  auto spot = [&] { return Vec3{rng.range(0, 8), rng.range(-0.3f, 0.3f), rng.range(0, 8)}; };
  for (int i = 0; i < 40; ++i) {
    // The empty check comes first because pick() needs at least one entry. Nothing has been
    // destroyed at this stage, so its result can be used directly.
    Transform* parent = all.empty() || rng.value() < 0.4f ? nullptr : &pick()->transform();
    GameObject& o = world.create("o" + std::to_string(i), parent);
    // Children stay within one unit of their parent on each axis, so branches cluster and their
    // colliders often overlap.
    o.transform().localPosition = parent ? Vec3{rng.range(-1, 1), 0, rng.range(-1, 1)} : spot();
    if (rng.value() < 0.7f) {
      auto& c = o.addComponent<Collider>();
      c.isTrigger = rng.value() < 0.4f;
      if (rng.value() < 0.4f) o.addComponent<pf::Rigidbody>();
    }
    o.addComponent<TouchLog>().log = &log;
    all.push_back(pf::Ref<GameObject>(&o));
  }
  static const Vec3 dirs[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
  std::vector<RayHit> hits;
  for (int frame = 0; frame < 120; ++frame) {
    for (int k = rng.rangeInt(0, 3); k > 0; --k) {
      // The draws do not depend on `recount`, so two runs with one seed make the same changes for
      // as long as their worlds behave alike.
      GameObject* alive = pick();
      if (!alive) continue;
      GameObject& o = *alive;
      GameObject* other = pick();
      Collider* c = o.getComponent<Collider>();
      switch (rng.rangeInt(0, 10)) {
        // Two of the ten numbers lead here, so a plain move is twice as likely as any other
        // change.
        case 0: case 1: o.transform().localPosition = spot(); break;
        case 2: o.transform().localRotation = pf::Quat::euler(0, rng.range(0, 360), 0); break;
        case 3: o.transform().localScale = {rng.range(0.5f, 2), 1, rng.range(0.5f, 2)}; break;
        case 4: o.transform().setParent(rng.value() < 0.5f || !other ? nullptr : &other->transform()); break;
        case 5: o.setActive(!o.activeSelf()); break;
        case 6: if (c) c->setEnabled(!c->enabled()); break;
        // Turns a solid into a trigger volume or back without moving anything, which still changes
        // the pairs to look for. An object without a collider gains one instead.
        case 7: if (c) c->isTrigger = !c->isTrigger; else o.addComponent<Collider>(); break;
        // Adds a body only where there is a collider and no body yet, so repeated draws do not
        // pile up bodies on one object.
        case 8: if (c && !o.getComponent<pf::Rigidbody>()) o.addComponent<pf::Rigidbody>(); break;
        case 9: if (rng.value() < 0.2f) world.destroy(o); break;
      }
    }
    if (recount) pf::posesChanged();
    world.step(1.0f / 60);
    for (int r = 0; r < 3; ++r) {
      if (recount) pf::posesChanged();
      world.physics().raycastAll(spot(), dirs[rng.rangeInt(0, 4)], 10, hits);
      std::string line = "cast";
      // to_string() writes six decimals, so distances are compared to that precision.
      for (auto& h : hits) line += " " + h.collider->gameObject().name + "@" + std::to_string(h.distance);
      // A cast that hits nothing still adds the bare word "cast", so a hit missing from one run
      // shows as a different line.
      log.push_back(line);
    }
  }
  return log;
}

TEST(PoseCount, NoChangeThatMovesOrSwitchesAColliderGoesUncounted) {
  size_t touches = 0;
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    // One run may reuse whatever it takes as unchanged, the other may not. A change that fails to
    // move the count leaves stale data in the first run only, and the logs part.
    const auto counted = playRandomWorld(seed, false), recounted = playRandomWorld(seed, true);
    ASSERT_EQ(counted, recounted) << "seed " << seed;
    // Searching from position 0 tests for a prefix. Touch lines begin with an object name such as
    // "o12", so lines not starting with "cast" are the touches.
    for (auto& l : counted) touches += l.rfind("cast", 0) != 0;
  }
  EXPECT_GT(touches, 500u) << "the worlds must touch something";
}

}  // namespace
