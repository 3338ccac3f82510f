// One frame of the engine on a synthetic board the size of a large level: 100 blocks (box
// collider + Rigidbody), a fifth of them sliding to and fro so that they cross the 40 trigger
// volumes, and 100 ray casts a frame made from a component's frame step, as slide resolution does.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/world.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kSide = 10;  // 10 x 10 blocks
constexpr int kVolumes = 40;

class Slider : public pf::Component {
 public:
  float baseX = 0, phase = 0;

 protected:
  void update() override {
    phase += kDt * 4.0f;
    pf::Vec3 p = transform().localPosition;
    p.x = baseX + 0.8f * std::sin(phase);
    transform().localPosition = p;
  }
};

class Caster : public pf::Component {
 public:
  std::vector<pf::Transform*> from;
  int casts = 100;
  size_t hits = 0;

 protected:
  void update() override {
    static const pf::Vec3 dirs[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < casts; ++i) {
      pf::Transform* t = from[static_cast<size_t>(i) % from.size()];
      hits += world().physics().raycastAll(world(), t->position(), dirs[i % 4], 2.0f * kSide).size();
    }
  }
};

void buildBoard(pf::World& world, Caster*& caster, int casts) {
  pf::GameObject& level = world.create("level");
  std::vector<pf::Transform*> blocks;
  for (int z = 0; z < kSide; ++z) {
    for (int x = 0; x < kSide; ++x) {
      pf::GameObject& b = world.create("block", &level.transform());
      b.tag = "Block";
      // Blocks sit 2 units apart so the sliders have room and the rays see several hits.
      b.transform().localPosition = {2.0f * static_cast<float>(x), 0.5f, 2.0f * static_cast<float>(z)};
      b.addComponent<pf::Collider>();
      b.addComponent<pf::Rigidbody>();
      if ((x + z) % 5 == 0) {
        auto& s = b.addComponent<Slider>();
        s.baseX = b.transform().localPosition.x;
        s.phase = static_cast<float>(x * kSide + z);
      }
      blocks.push_back(&b.transform());
    }
  }
  for (int i = 0; i < kVolumes; ++i) {
    pf::GameObject& v = world.create("target", &level.transform());
    // Between two blocks of a row, where the sliders reach into them.
    v.transform().localPosition = {2.0f * static_cast<float>(i % kSide) + 1.0f, 0.5f,
                                   4.0f * static_cast<float>(i / kSide)};
    auto& c = v.addComponent<pf::Collider>();
    c.isTrigger = true;
    c.size = {0.9f, 0.9f, 0.9f};
  }
  caster = &world.create("controls", &level.transform()).addComponent<Caster>();
  caster->from = blocks;
  caster->casts = casts;
}

void BM_WorldStep(benchmark::State& state) {
  pf::World world;
  Caster* caster = nullptr;
  buildBoard(world, caster, static_cast<int>(state.range(0)));
  world.step(kDt);  // starts everything
  caster->hits = 0;
  for (auto _ : state) world.step(kDt);
  state.counters["hits/frame"] =
      benchmark::Counter(static_cast<double>(caster->hits), benchmark::Counter::kAvgIterations);
  state.counters["objects"] = static_cast<double>(world.objectCount());
}
// The argument is the ray casts a frame; 0 shows what the rest of the frame costs.
BENCHMARK(BM_WorldStep)->ArgName("casts")->Arg(100)->Arg(0)->Unit(benchmark::kNanosecond);

}  // namespace
