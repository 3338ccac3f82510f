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
using pf::Vec3;

struct RandomBoard {
  pf::World world;
  pf::Random rng;
  std::vector<GameObject*> objects;

  explicit RandomBoard(uint64_t seed) : rng(seed) {
    GameObject& level = world.create("level");
    level.transform().localPosition = {rng.range(-3, 3), 0, rng.range(-3, 3)};
    GameObject& turned = world.create("rotator", &level.transform());
    turned.transform().localPosition = {5, 0, 5};
    turned.transform().localRotation = pf::Quat::euler(0, rng.range(0, 90), 0);
    const int n = rng.rangeInt(5, 120);
    for (int i = 0; i < n; ++i) {
      const int kind = rng.rangeInt(0, 12);
      GameObject& o = world.create("o", kind == 0 ? &turned.transform() : &level.transform());
      // Mostly on cell centres (shared cells give ties), sometimes anywhere.
      const bool onCell = rng.value() < 0.8f;
      o.transform().localPosition = onCell ? Vec3{static_cast<float>(rng.rangeInt(-2, 14)), 0,
                                                  static_cast<float>(rng.rangeInt(-2, 14))}
                                           : Vec3{rng.range(-3, 15), rng.range(-0.5f, 0.5f), rng.range(-3, 15)};
      if (kind == 1) o.transform().localScale = {rng.range(0.2f, 3), 1, rng.range(0.2f, 3)};
      if (kind == 2) o.transform().localScale = {-1, 1, 1};
      o.tag = rng.value() < 0.5f ? "Block" : "Wall";
      auto& c = o.addComponent<Collider>();
      if (kind == 3) c.isTrigger = true;
      if (kind == 4) c.size = {rng.range(0.1f, 2), 1, rng.range(0.1f, 6)};
      if (kind == 5) c.center = {rng.range(-1, 1), 0, rng.range(-1, 1)};
      if (kind == 6) c.setEnabled(false);
      if (kind == 7) o.setActive(false);
      if (kind == 8 || kind == 9 || rng.value() < 0.3f) o.addComponent<pf::Rigidbody>();
      if (kind == 9) c.isTrigger = true;
      if (kind == 10 && rng.value() < 0.1f) o.transform().localScale = {rng.value() < 0.5f ? NAN : INFINITY, 1, 1};
      if (kind == 11) o.addComponent<Collider>().isTrigger = true;  // a volume on a body's own object
      objects.push_back(&o);
    }
  }

  Vec3 rayStart() {
    if (rng.value() < 0.6f) return objects[static_cast<size_t>(rng.rangeInt(0, static_cast<int>(objects.size())))]->transform().position();
    return {rng.range(-6, 18), rng.range(-1, 1), rng.range(-6, 18)};
  }
  Vec3 rayDirection() {
    static const Vec3 axes[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    if (rng.value() < 0.7f) return axes[rng.rangeInt(0, 4)];
    return {rng.range(-1, 1), rng.range(-0.2f, 0.2f), rng.range(-1, 1)};
  }

  // Moves, turns, switches or destroys a few things, as frames of play do between casts.
  void stir() {
    for (int k = rng.rangeInt(0, 4); k > 0; --k) {
      GameObject& o = *objects[static_cast<size_t>(rng.rangeInt(0, static_cast<int>(objects.size())))];
      if (o.destroyed()) continue;
      switch (rng.rangeInt(0, 6)) {
        case 0: o.transform().localPosition += Vec3{rng.range(-1, 1), 0, rng.range(-1, 1)}; break;
        case 1: o.transform().setPosition({static_cast<float>(rng.rangeInt(0, 12)), 0, static_cast<float>(rng.rangeInt(0, 12))}); break;
        case 2: o.setActive(!o.activeSelf()); break;
        case 3: o.getComponent<Collider>()->size = {rng.range(0.5f, 2), 1, rng.range(0.5f, 2)}; break;
        case 4: o.transform().setParent(&objects[0]->transform().root()); break;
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
      if (cast % 10 == 9) b.stir();
      const Vec3 from = b.rayStart(), dir = b.rayDirection();
      const float length = b.rng.value() < 0.1f ? 0.0f : b.rng.range(0.5f, 25);
      b.world.physics().raycastAll(from, dir, length, grid);
      b.world.physics().raycastAllBruteForce(from, dir, length, scan);
      ASSERT_EQ(grid.size(), scan.size()) << "seed " << seed << " cast " << cast << "\n grid " << describe(grid)
                                          << "\n scan " << describe(scan);
      for (size_t i = 0; i < grid.size(); ++i) {
        ASSERT_EQ(grid[i].collider, scan[i].collider) << "seed " << seed << " cast " << cast << " hit " << i;
        ASSERT_EQ(grid[i].transform, scan[i].transform);
        ASSERT_EQ(grid[i].distance, scan[i].distance);
      }
      hits += grid.size();
    }
  }
  EXPECT_GT(hits, 5000u) << "the boards must give the casts something to find";
}

TEST(ContactSweep, FindsExactlyThePairsTheFullScanFindsOnRandomBoards) {
  std::vector<pf::Physics::Pair> sweep, scan;
  size_t pairs = 0;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    RandomBoard b(seed);
    for (int pass = 0; pass < 30; ++pass) {
      b.stir();
      b.world.physics().overlapping(sweep);
      b.world.physics().overlappingByFullScan(scan);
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
  far.transform().localPosition = {1e7f, 0, 1e7f};
  far.addComponent<Collider>();
  std::vector<RayHit> hits;
  world.physics().raycastAll({0, 0, 0}, {1, 0, 0}, 20, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].transform, &near.transform());
  EXPECT_FLOAT_EQ(hits[0].distance, 2.5f);
}

}  // namespace
