// One update step of a system of 10,000 moving, fading particles with gravity
// and wiggles. Target: 1 ms or less.
#include <benchmark/benchmark.h>

#include "Particle/Particle_Draw.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "Platform/Random.h"

namespace {

void BM_ParticleUpdate10000(benchmark::State& state) {
    Particles_Init();
    Random_SetSeed(5);
    const int32_t t = ParticleType_Create();
    ParticleType_Speed(t, 1, 3, -0.001f, 0.5f);
    ParticleType_Direction(t, 0, 360, 0.5f, 10);
    ParticleType_Gravity(t, 0.1f, 270);
    ParticleType_Size(t, 0.5f, 1, 0.001f, 0.1f);
    ParticleType_Colour3(t, 0x0000FF, 0x00FF00, 0xFF0000);
    ParticleType_Alpha3(t, 1, 0.5f, 0);
    ParticleType_Life(t, 1000000, 1000000);  // none dies while measured
    const int32_t ps = ParticleSystem_Create(-1, true);
    Particles_Create(ps, t, 10000, 100, 100);
    for (auto _ : state) ParticleSystem_Update(ps);
    benchmark::DoNotOptimize(Particles_Count(ps));
    Particles_Shutdown();
}
BENCHMARK(BM_ParticleUpdate10000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
