// Our physics beside Bullet 3 on the same boards, in one run: ray-cast-all of 20 units (the
// slide's query) and the trigger pass (which bodies lie in which volumes this frame), on three
// scenes: S20 B100 T40 (a 20 x 20 board, 100 block bodies, 40 trigger volumes), S20 B50 T20
// and S10 B10 T5. Each board is walled like a level: a wall on every edge cell, a blocker on
// every cell round the outside. The full-scan ray (the grid's reference) runs beside them.
// Runs are repeated with random interleaving; the table at the end gives median ratios.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/world.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
// From a cell centre on the 20-cell boards this is long enough to reach the outer ring: a ray
// going right from x = 0 ends at x = 20, where the blockers stand.
constexpr float kRay = 20;
const pf::Vec3 kDirs[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};

struct SceneSize {
  int side, bodies, triggers;
};
// Bodies and triggers each take distinct cells, so neither count may exceed side * side, or the
// search for a free cell in layout() would never end. The last scene has 100 cells for 10 bodies.
const SceneSize kScenes[] = {{20, 100, 40}, {20, 50, 20}, {10, 10, 5}};
// The name is both part of each registered benchmark's name and the key print() looks up, so {20,
// 100, 40} must give S20_B100_T40 in both places.
std::string sceneName(const SceneSize& s) {
  return "S" + std::to_string(s.side) + "_B" + std::to_string(s.bodies) + "_T" + std::to_string(s.triggers);
}

// A box is a moving body, a trigger volume or, with both flags false, a fixed wall or blocker;
// layout() never sets both. Only Ours reads the tag.
struct Box {
  pf::Vec3 at, size;
  const char* tag;
  bool trigger, body;
};

// The board as boxes, the same for both engines: distinct random cells for bodies and volumes.
std::vector<Box> layout(const SceneSize& s) {
  std::vector<Box> out;
  const int n = s.side;
  // Running from -1 to n adds the ring outside the board. For n = 20 that makes 84 blockers around
  // 76 walls.
  for (int z = -1; z <= n; ++z)
    for (int x = -1; x <= n; ++x) {
      const bool outside = x < 0 || z < 0 || x >= n || z >= n;
      const bool edge = !outside && (x == 0 || z == 0 || x == n - 1 || z == n - 1);
      const pf::Vec3 at{static_cast<float>(x), 0.5f, static_cast<float>(z)};
      if (outside) out.push_back({at, {1, 1, 1}, "BlockRay", false, false});
      if (edge) out.push_back({at, {0.2f, 0.2f, 0.2f}, "Wall", false, false});
    }
  // The fixed seed matters because Ours and Bullet each call layout() for themselves: the same
  // draws in the same order give both engines identical boards.
  pf::Random rng(7);
  std::vector<bool> used(static_cast<size_t>(n * n), false);
  auto freeCell = [&] {
    // Draws again until an unused cell turns up. Index c maps to x = c % n and z = c / n, so with
    // n = 20, c = 45 is x 5, z 2. Edge cells count too, so a box may share a cell with a wall.
    for (;;) {
      int c = rng.rangeInt(0, n * n);
      if (!used[static_cast<size_t>(c)]) {
        used[static_cast<size_t>(c)] = true;
        return pf::Vec3{static_cast<float>(c % n), 0.5f, static_cast<float>(c / n)};
      }
    }
  };
  for (int i = 0; i < s.bodies; ++i) out.push_back({freeCell(), {0.9f, 0.9f, 0.9f}, "Block", false, true});
  // Volumes choose from the whole board again, so one may lie on a body's cell and overlap it from
  // the start, though no two volumes share a cell.
  std::fill(used.begin(), used.end(), false);
  for (int i = 0; i < s.triggers; ++i) out.push_back({freeCell(), {0.9f, 0.9f, 0.9f}, "Target", true, false});
  return out;
}

// A fifth of the bodies slide to and fro by up to 0.8 units, crossing cells and volumes.
pf::Vec3 slid(const Box& b, size_t i, unsigned long frame) {
  if (i % 5 != 0) return b.at;
  // The offset is taken from the home cell and not from the last position, so nothing drifts and
  // both engines agree at any frame. Body 5 with home x = 3 stands at 3 + 0.8 * sin(5), about
  // 2.23, on frame 0.
  return {b.at.x + 0.8f * std::sin(0.07f * static_cast<float>(frame) + static_cast<float>(i)), b.at.y, b.at.z};
}

struct Ours {
  pf::World world;
  std::vector<pf::Transform*> bodies;
  std::vector<Box> boxes;
  explicit Ours(const SceneSize& s) : boxes(layout(s)) {
    pf::GameObject& level = world.create("level");
    for (const Box& b : boxes) {
      pf::GameObject& o = world.create(b.tag, &level.transform());
      o.tag = b.tag;
      o.transform().localPosition = b.at;
      auto& c = o.addComponent<pf::Collider>();
      c.size = b.size;
      c.isTrigger = b.trigger;
      if (b.body) {
        o.addComponent<pf::Rigidbody>();
        bodies.push_back(&o.transform());
      }
    }
    // The ray benchmarks never step the world again, so this is the one step their queries rest
    // on.
    world.step(kDt);
  }
  // k counts bodies only, in the order the constructor stored them, and is also the index slid()
  // gets. Bullet::move counts the same way, so the same bodies slide in both engines.
  void move(unsigned long frame) {
    size_t k = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
      if (boxes[i].body) {
        bodies[k]->localPosition = slid(boxes[i], k, frame);
        ++k;
      }
  }
};

struct Bullet {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  // Bullet keeps raw pointers to shapes and objects and frees neither, so these vectors own them.
  // Each is allocated separately, so its address holds while the vectors grow.
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<btCollisionObject*> bodies;
  std::vector<Box> boxes;
  static constexpr int kSolid = 1, kTrigger = 2;

  explicit Bullet(const SceneSize& s) : boxes(layout(s)) {
    // With this off, a detection pass refreshes the bounding boxes of active objects only. The
    // activation states set below decide which those are: walls and blockers sleep, while bodies
    // and volumes stay active.
    world.setForceUpdateAllAabbs(false);
    for (const Box& b : boxes) {
      // btBoxShape takes half extents, so a 0.9 block is passed as 0.45 on each axis.
      shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shapes.back().get());
      btTransform t;
      t.setIdentity();
      t.setOrigin({b.at.x, b.at.y, b.at.z});
      o->setWorldTransform(t);
      if (b.trigger) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      if (!b.body && !b.trigger) {
        o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        o->setActivationState(ISLAND_SLEEPING);
      } else {
        o->setActivationState(DISABLE_DEACTIVATION);
      }
      // Volumes pair with bodies only; rays see everything solid.
      const int group = b.trigger ? kTrigger : kSolid;
      // Two objects pair only if each one's mask holds the other's group. A volume's mask accepts
      // a wall's group, but the wall's mask lacks kTrigger, so that pair is dropped; a body's mask
      // has both bits, so it pairs with volumes and solids.
      const int mask = b.trigger ? kSolid : (b.body ? (kSolid | kTrigger) : kSolid);
      world.addCollisionObject(o.get(), group, mask);
      if (b.body) bodies.push_back(o.get());
      objects.push_back(std::move(o));
    }
    // An untimed first pass, so that the timed loop does not begin by building every pair and
    // manifold from nothing.
    world.performDiscreteCollisionDetection();
  }
  void move(unsigned long frame) {
    size_t k = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
      if (boxes[i].body) {
        pf::Vec3 p = slid(boxes[i], k, frame);
        // This writes only the transform. The object's bounding box in the broadphase follows in
        // the next detection pass, so move() has to come before triggerPass().
        bodies[k++]->getWorldTransform().setOrigin({p.x, p.y, p.z});
      }
  }
  // The trigger pass: broadphase, narrowphase, then the volume-body pairs that touch.
  size_t triggerPass() {
    world.performDiscreteCollisionDetection();
    size_t touching = 0;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      // The volume may be either body of the manifold, so both flag sets are joined before the
      // test. Manifolds between two solids are left out here, and a manifold can exist with no
      // contacts while only the bounding boxes overlap.
      const bool volume = (m->getBody0()->getCollisionFlags() | m->getBody1()->getCollisionFlags()) &
                          btCollisionObject::CF_NO_CONTACT_RESPONSE;
      if (volume && m->getNumContacts() > 0) ++touching;
    }
    return touching;
  }
};

void BM_RaysOurs(benchmark::State& state, SceneSize s, bool grid) {
  Ours ours(s);
  std::vector<pf::RayHit> hits;
  size_t i = 0, found = 0;
  for (auto _ : state) {
    // Body and direction advance together from the same start as in BM_RaysBullet, so both engines
    // cast the same sequence of rays from boards that stand still.
    const pf::Vec3 from = ours.bodies[i % ours.bodies.size()]->position();
    if (grid)
      ours.world.physics().raycastAll(from, kDirs[i % 4], kRay, hits);
    else
      ours.world.physics().raycastAllBruteForce(from, kDirs[i % 4], kRay, hits);
    found += hits.size();
    ++i;
  }
  state.counters["hits_per_ray"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void BM_RaysBullet(benchmark::State& state, SceneSize s) {
  Bullet bullet(s);
  size_t i = 0, found = 0;
  for (auto _ : state) {
    const btVector3 from = bullet.bodies[i % bullet.bodies.size()]->getWorldTransform().getOrigin();
    const pf::Vec3 d = kDirs[i % 4];
    const btVector3 to = from + btVector3(d.x, d.y, d.z) * kRay;
    // The callback gathers hits as it goes, so each ray needs a new one. It takes two end points,
    // not a direction: from (3, 0.5, 4) along -z the ray ends at (3, 0.5, -16).
    btCollisionWorld::AllHitsRayResultCallback cb(from, to);
    cb.m_collisionFilterGroup = Bullet::kSolid;
    cb.m_collisionFilterMask = Bullet::kSolid;
    bullet.world.rayTest(from, to, cb);
    found += static_cast<size_t>(cb.m_collisionObjects.size());
    ++i;
  }
  state.counters["hits_per_ray"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void BM_TriggersOurs(benchmark::State& state, SceneSize s) {
  Ours ours(s);
  unsigned long frame = 0;
  for (auto _ : state) {
    ours.move(++frame);
    // Steps the physics alone, not the whole world, to set it against Bullet's detection pass.
    // Moving the bodies is inside the timing for both engines.
    ours.world.physics().step(ours.world);
  }
}

void BM_TriggersBullet(benchmark::State& state, SceneSize s) {
  Bullet bullet(s);
  unsigned long frame = 0;
  size_t touching = 0;
  for (auto _ : state) {
    bullet.move(++frame);
    touching += bullet.triggerPass();
  }
  state.counters["touching"] = static_cast<double>(touching) / static_cast<double>(state.iterations());
}

// Ratios of the medians, printed after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> medians;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.aggregate_name == "median" || (r.aggregate_name.empty() && !medians.count(r.run_name.str())))
        medians[r.run_name.str()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void print() const {
    std::printf("\n%-14s %-24s %10s %10s %10s\n", "scene", "query", "ours", "Bullet", "Bullet/ours");
    for (const SceneSize& s : kScenes) {
      const std::string n = sceneName(s);
      row(n, "rays, grid (ns/ray)", "Rays/Ours/" + n, "Rays/Bullet/" + n);
      row(n, "rays, full scan", "Rays/OursFullScan/" + n, "Rays/Bullet/" + n);
      row(n, "trigger pass (ns)", "Triggers/Ours/" + n, "Triggers/Bullet/" + n);
    }
  }

 private:
  void row(const std::string& scene, const char* what, const std::string& ours, const std::string& bullet) const {
    auto o = medians.find(ours), b = medians.find(bullet);
    // A benchmark left out by a command-line filter has no entry, and its row is skipped.
    if (o == medians.end() || b == medians.end()) return;
    // Above 1 means ours is faster: 120 ns against Bullet's 300 prints 2.5x.
    std::printf("%-14s %-24s %10.1f %10.1f %9.1fx\n", scene.c_str(), what, o->second, b->second, b->second / o->second);
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (const SceneSize& s : kScenes) {
    const std::string n = sceneName(s);
    // These names must match the ones print() builds, or the row silently disappears from the
    // table.
    benchmark::RegisterBenchmark(("Rays/Ours/" + n).c_str(), BM_RaysOurs, s, true);
    benchmark::RegisterBenchmark(("Rays/Bullet/" + n).c_str(), BM_RaysBullet, s);
    benchmark::RegisterBenchmark(("Rays/OursFullScan/" + n).c_str(), BM_RaysOurs, s, false);
    benchmark::RegisterBenchmark(("Triggers/Ours/" + n).c_str(), BM_TriggersOurs, s);
    benchmark::RegisterBenchmark(("Triggers/Bullet/" + n).c_str(), BM_TriggersBullet, s);
  }
  // Repeated and interleaved unless the command line says otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::string reps = "--benchmark_repetitions=5", mix = "--benchmark_enable_random_interleaving=true",
              agg = "--benchmark_report_aggregates_only=true";
  // The defaults go right after the program name, ahead of the user's own flags. The library reads
  // flags in order and the last one wins, so a given --benchmark_repetitions=1 overrides the 5.
  args.insert(args.begin() + 1, {reps.data(), mix.data(), agg.data()});
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print();
  benchmark::Shutdown();
}
