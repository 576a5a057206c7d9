// Every physics built-in called at random with random numbers (NaN,
// infinities, extremes, ids that exist and ids that do not) between frames:
// nothing may abort the process, and positions stay finite. The sanitized
// build runs this under the address and undefined-behaviour checks.
#include <cmath>
#include <limits>
#include <random>

#include "PhysicsWorldFixture.h"

namespace {

using PhysicsFuzz = PhysicsRoom;

TEST_F(PhysicsFuzz, RandomCallsWithHostileNumbersNeverAbort) {
    const int32_t a = world.AddObject("a");
    const int32_t b = world.AddObject("b");
    AddOwnEvent(a, EVENT_COLLISION, b);
    AddOwnEvent(b, EVENT_COLLISION, b);
    Object_BuildEventLists();
    std::vector<CInstance*> instances;
    for (int i = 0; i < 6; ++i) instances.push_back(Box(i % 2 ? a : b, 100.0f + 30 * i, 100.0f + 10 * i, 8.0f, 8.0f, i == 0 ? 0.0f : 1.0f));
    instances.push_back(world.Create(a, 50.0f, 50.0f));  // no body

    // Compiled code always passes a built-in its registered argument count.
    std::vector<std::pair<const char*, int>> names;
    for (int i = 0; i < g_FunctionCount; ++i) {
        const char* name;
        BuiltinRoutine routine;
        int count;
        Function_GetInfo(i, &name, &routine, &count);
        names.emplace_back(name, count);
    }
    ASSERT_GT(names.size(), 40u);

    const float inf = std::numeric_limits<float>::infinity();
    const double pool[] = {std::nan(""), inf, -inf, 0, 1, -1, 2, 3, 0.5, -0.5, 1e30, -1e30, 1e9, -1e9, 1e-30, 100, 16,
                           8, 9, 24, 65537, 3.4e38, -3.4e38, 1.0 / 3, 10, 20, 45, 90, -3, -2};
    std::mt19937 random(1234);
    std::uniform_int_distribution<size_t> pick(0, std::size(pool) - 1);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<size_t> who(0, instances.size() - 1);
    auto argument = [&]() -> double {
        switch (kind(random)) {
            case 0: return instances[who(random)]->id;  // an instance id
            case 1: return std::uniform_int_distribution<int>(1, 12)(random);  // fixture or joint ids
            default: return pool[pick(random)];
        }
    };
    for (int call = 0; call < 6000; ++call) {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        const auto [name, count] = names[std::uniform_int_distribution<size_t>(0, names.size() - 1)(random)];
        std::vector<SValue> args;
        for (int n = 0; n < count; ++n) args.push_back(SValue::Real(argument()));
        CallBuiltinNamed(name, args, instances[who(random)], instances[who(random)]);
        if (call % 25 == 0) {
            // How fast a huge step rate runs is not what this test is about.
            if (CPhysicsWorld* w = world.room.physicsWorld) {
                if (w->m_updateSpeed > 240) w->m_updateSpeed = 240;
                if (w->m_iterations > 20) w->m_iterations = 20;
                w->Update(60, false);
            }
        }
    }
    for (CInstance* i : instances) {
        EXPECT_TRUE(std::isfinite(i->x)) << i->id;
        EXPECT_TRUE(std::isfinite(i->y)) << i->id;
    }
    ResetErrorRoad();
}

}  // namespace
