// Physics particles: creation and deletion (taking effect at the next step),
// categories, groups (slots, shapes, pose, joins, queries), export into
// buffers, the missing-world texts, the stepped model, and the registration
// of the whole physics table.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "PhysicsWorldFixture.h"
#include "Support/Support_DsList.h"

namespace {

// Tracks every buffer a test makes so TearDown frees them before the room fixture goes.
class PhysicsParticles : public PhysicsRoom {
protected:
    void TearDown() override {
        for (int id : buffers) Buffer_Free(id);
        PhysicsRoom::TearDown();
    }
    static SValue R(double v) { return SValue::Real(v); }
    // Argument order for physics_particle_create is flags, x, y, two zeros, colour, alpha,
    // category. The answer is the new particle's index.
    double Particle(double x, double y, double category = 0, double flags = 0, double colour = 0xFFFFFF,
                    double alpha = 1) {
        return CallReal("physics_particle_create", {R(flags), R(x), R(y), R(0), R(0), R(colour), R(alpha), R(category)});
    }
    double Count() { return CallReal("physics_particle_count"); }
    // Opens a group at (x, y) with the given angle, colour 0x00FF00 and category. A shape call and
    // physics_particle_group_end must follow.
    void Begin(double x, double y, double angle = 0, double category = 0) {
        CallBuiltinNamed("physics_particle_group_begin", {R(0), R(0), R(x), R(y), R(angle), R(0), R(0), R(0), R(0x00FF00),
                                                          R(1), R(1), R(category)});
    }
    // A box group of half extents in pixels at (x, y).
    double BoxGroup(double x, double y, double hw, double hh) {
        Begin(x, y);
        CallBuiltinNamed("physics_particle_group_box", {R(hw), R(hh)});
        // Answers the group's slot, or -1 if the group was refused.
        return CallReal("physics_particle_group_end");
    }
    int NewBuffer(int size) {
        // Records the id so TearDown frees it.
        const int id = Buffer_Create(size, 1 /* grow */, 1);
        buffers.push_back(id);
        return id;
    }
    std::vector<int> buffers;
};

// Deleting marks a particle; the count and every index hold until the next
// step, which closes the gap keeping the order of the rest.
TEST_F(PhysicsParticles, DeletionsTakeEffectAtTheNextStepAndKeepOrder) {
    // Particles 0 to 4 get categories 1 to 5. Deleting indices 1 and 3 removes categories 2 and 4,
    // and the indices 99 and -1 change nothing.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Particle(100 + 50 * k, 100, k + 1), k);
    CallBuiltinNamed("physics_particle_delete", {R(1)});
    CallBuiltinNamed("physics_particle_delete", {R(3)});
    CallBuiltinNamed("physics_particle_delete", {R(99)});  // out of range: ignored
    CallBuiltinNamed("physics_particle_delete", {R(-1)});
    // The count still shows 5 until the step.
    EXPECT_EQ(Count(), 5);
    Frame();
    ASSERT_EQ(Count(), 3);
    // m_userData holds each particle's category in index order, so it shows the survivors kept
    // their order.
    const std::vector<intptr_t> categories(physics->m_pParticles->m_userData.begin(), physics->m_pParticles->m_userData.end());
    EXPECT_EQ(categories, (std::vector<intptr_t>{1, 3, 5}));
    EXPECT_EQ(Particle(0, 0), 3) << "a new particle comes after the survivors";
}

TEST_F(PhysicsParticles, RegionDeletesTakeWhatLiesInsideTheShape) {
    struct Case {
        const char* name;
        std::vector<SValue> args;
        std::vector<int> left;  // x of the survivors, in pixels
    };
    // Before each case the particles sit at x 100, 200, 300, 400 and 500. The circle of 25 at
    // (100,100) takes only the first. The box at (400,100) with half sizes 150 and 10 spans x 250
    // to 550 and takes the last three. The small box at (200,95) spans x 195 to 205 and takes only
    // 200. The circle at the origin takes nothing.
    const Case cases[] = {
        {"physics_particle_delete_region_circle", {R(100), R(100), R(25)}, {200, 300, 400, 500}},
        {"physics_particle_delete_region_box", {R(400), R(100), R(150), R(10)}, {100, 200}},
        {"physics_particle_delete_region_box", {R(200), R(95), R(5), R(10)}, {100, 300, 400, 500}},
        {"physics_particle_delete_region_circle", {R(0), R(0), R(1)}, {100, 200, 300, 400, 500}},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, so earlier deletions do not carry over.
        MakeWorld(60, 0.1f);
        // Gravity off: positions stay as made through the step.
        physics->SetGravity(0.0f, 0.0f);
        for (int x : {100, 120, 300, 400, 500}) Particle(x, 100);
        // Moves the second particle from 120 pixels to 20 metres, that is 200 pixels, directly in
        // the layer.
        physics->m_pParticles->m_positions[1].x = 20.0f;  // (200, 100) in pixels
        CallBuiltinNamed(c.name, c.args);
        Frame();
        std::vector<int> left;
        // Turns metres back into whole pixels at scale 0.1, so the survivors can be compared with
        // the case's list.
        for (const b2Vec2& p : physics->m_pParticles->m_positions) left.push_back(int(std::lround(p.x / 0.1f)));
        EXPECT_EQ(left, c.left) << c.name;
    }
}

// A polygon the kit would refuse reports its check and deletes nothing.
TEST_F(PhysicsParticles, RegionPolygonsAreCheckedBeforeUse) {
    for (int x : {100, 200, 300}) Particle(x, 100);
    struct Case {
        std::vector<double> points;
        double countAfter;
        const char* error;  // "" none
    };
    // Points are flat x, y pairs. The square from 150 to 250 holds the particle at 200 and leaves
    // 2. Two points, collinear points or one repeated point are refused with the kit's text. An
    // empty list deletes nothing.
    const Case cases[] = {
        {{150, 50, 250, 50, 250, 150, 150, 150}, 2, ""},
        {{150, 50, 250, 50}, 3, "3 <= count && count <= b2_maxPolygonVertices"},
        {{0, 0, 100, 100, 200, 200}, 3, "n >= 3"},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 3, "n >= 3"},
        {{}, 3, ""},
    };
    for (const Case& c : cases) {
        MakeWorld(60, 0.1f);
        for (int x : {100, 200, 300}) Particle(x, 100);
        // The built-in takes its points from a ds list, filled here one number at a time.
        const int32_t list = DsList_Create();
        for (double v : c.points) DsList_Get(list)->Add(R(v));
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        CallBuiltinNamed("physics_particle_delete_region_poly", {R(list)});
        Frame();
        EXPECT_EQ(Count(), c.countAfter) << c.points.size();
        if (*c.error) {
            EXPECT_NE(LastError().find(c.error), std::string::npos) << LastError();
        }
        // The list is destroyed in each case, so no list stays alive across cases.
        DsList_Destroy(list);
    }
    // A list index that was never made is reported as a missing data structure.
    CallBuiltinNamed("physics_particle_delete_region_poly", {R(12345)});
    EXPECT_NE(LastError().find("Data structure with index does not exist."), std::string::npos);
}

TEST_F(PhysicsParticles, FlagsByIndexAndByCategory) {
    Particle(10, 10, 5);
    Particle(20, 10, 7);
    Particle(30, 10, 5);
    const auto flags = [&] {
        return std::vector<uint32_t>(physics->m_pParticles->m_flags.begin(), physics->m_pParticles->m_flags.end());
    };
    // Category 5 picks particles 0 and 2. Category 0 then sets all three, so 0 means every
    // particle.
    CallBuiltinNamed("physics_particle_set_category_flags", {R(5), R(4)});
    EXPECT_EQ(flags(), (std::vector<uint32_t>{4, 0, 4}));
    CallBuiltinNamed("physics_particle_set_category_flags", {R(0), R(2)});
    EXPECT_EQ(flags(), (std::vector<uint32_t>{2, 2, 2}));
    CallBuiltinNamed("physics_particle_set_flags", {R(1), R(64)});
    // Index 3 is past the last particle, so only index 1 gets 64.
    CallBuiltinNamed("physics_particle_set_flags", {R(3), R(64)});
    EXPECT_EQ(flags(), (std::vector<uint32_t>{2, 64, 2}));
}

// Slots are reused lowest first; the table grows 1, 3, 6, ...
TEST_F(PhysicsParticles, GroupSlotsAreReusedLowestFirst) {
    std::vector<double> slots;
    std::vector<size_t> capacities;
    for (int k = 0; k < 4; ++k) {
        // Each new group takes the next slot, and the table's size is recorded after each one.
        slots.push_back(BoxGroup(100 + 100 * k, 100, 10, 10));
        capacities.push_back(physics->m_groups.size());
    }
    EXPECT_EQ(slots, (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 3, 3, 6}));
    CallBuiltinNamed("physics_particle_group_delete", {R(1)});
    // After slot 1 is freed, the next group takes 1, the lowest free slot. The one after takes 4,
    // since 0, 2 and 3 are still in use.
    EXPECT_EQ(BoxGroup(50, 50, 10, 10), 1);
    EXPECT_EQ(BoxGroup(50, 50, 10, 10), 4);
}

TEST_F(PhysicsParticles, GroupShapesAndPose) {
    // Spacing is 1.5 radii: radius 1 metre = 10 pixels at scale 0.1.
    EXPECT_FLOAT_EQ(CallReal("physics_particle_get_radius"), 10.0f);
    // Half width 0 counts as 1 pixel: 0.1 x 1 metres.
    Begin(0, 0, 30);
    CallBuiltinNamed("physics_particle_group_box", {R(0), R(10)});
    const auto* box = static_cast<const b2PolygonShape*>(physics->m_pGroupShape);
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->m_vertices[2].x, 0.1f, 1e-6f);
    EXPECT_NEAR(box->m_vertices[2].y, 1.0f, 1e-6f);
    const double slot = CallReal("physics_particle_group_end");
    ASSERT_GE(slot, 0);
    // The group angle reads back as -30, the sign of the angle given at begin flipped.
    EXPECT_NEAR(CallReal("physics_particle_group_get_angle", {R(slot)}), -30.0, 1e-3);
    // Begin keeps the shape: a second group from the same box.
    Begin(500, 0);
    EXPECT_EQ(CallReal("physics_particle_group_end"), slot + 1);
    EXPECT_NEAR(CallReal("physics_particle_group_get_x", {R(slot + 1)}), 500.0, 1e-3);

    // A ninth point is ignored; two points fail the kit's polygon check.
    CallBuiltinNamed("physics_particle_group_polygon");
    for (int k = 0; k < 9; ++k)
        CallBuiltinNamed("physics_particle_group_add_point",
                         {R(100 * std::cos(k * 0.7)), R(100 * std::sin(k * 0.7))});
    EXPECT_EQ(physics->m_groupPoints.size(), 8u);
    // A new polygon call clears the points, so only two remain. The group is then refused with the
    // kit's count text and no particle is made.
    CallBuiltinNamed("physics_particle_group_polygon");
    CallBuiltinNamed("physics_particle_group_add_point", {R(0), R(0)});
    CallBuiltinNamed("physics_particle_group_add_point", {R(50), R(0)});
    const double before = Count();
    EXPECT_EQ(CallReal("physics_particle_group_end"), -1);
    EXPECT_NE(LastError().find("3 <= count && count <= b2_maxPolygonVertices"), std::string::npos);
    EXPECT_EQ(Count(), before);
}

// Groups stay contiguous ranges through joins and deletes; the queries read
// the range.
TEST_F(PhysicsParticles, GroupRangesThroughJoinsAndDeletes) {
    // The lone particle with category 9 lies between groups a and b, so moves of whole ranges can
    // be seen.
    const double a = BoxGroup(100, 100, 20, 20);
    Particle(0, 0, 9);
    const double b = BoxGroup(400, 100, 20, 20);
    const double c = BoxGroup(700, 100, 20, 20);
    const double na = CallReal("physics_particle_group_count", {R(a)});
    const double nb = CallReal("physics_particle_group_count", {R(b)});
    const double nc = CallReal("physics_particle_group_count", {R(c)});
    ASSERT_GT(na, 0);
    EXPECT_EQ(Count(), na + nb + nc + 1);
    // Joining c into a moves c's particles up to follow a, so a covers indices 0 to na+nc-1. The
    // lone particle and group b each shift back by nc places.
    CallBuiltinNamed("physics_particle_group_join", {R(a), R(c)});
    EXPECT_EQ(CallReal("physics_particle_group_count", {R(a)}), na + nc);
    EXPECT_EQ(CallReal("physics_particle_group_count", {R(c)}), 0) << "the joined slot is free";
    const SPhysicsParticleGroup* ga = physics->GroupAt(int32_t(a));
    const SPhysicsParticleGroup* gb = physics->GroupAt(int32_t(b));
    EXPECT_EQ(ga->first, 0);
    EXPECT_EQ(physics->m_pParticles->m_userData[int(na + nc)], 9) << "the single particle moved up behind the join";
    EXPECT_EQ(gb->first, na + nc + 1);
    // Every particle in the joined range keeps the green 0x00FF00 that Begin gave it.
    for (int i = 0; i < int(na + nc); ++i) EXPECT_EQ(physics->m_pParticles->m_colours[i].g, 0xFF);

    // Deleting group a takes effect at the step, after which b starts at 1, behind the lone
    // particle at 0.
    CallBuiltinNamed("physics_particle_group_delete", {R(a)});
    Frame();
    EXPECT_EQ(Count(), nb + 1);
    EXPECT_EQ(physics->GroupAt(int32_t(b))->first, 1);
    EXPECT_EQ(CallReal("physics_particle_group_count", {R(b)}), nb);
    // Bad slots read 0 and change nothing.
    for (double bad : {-1.0, 2.0, 99.0, a}) {
        EXPECT_EQ(CallReal("physics_particle_group_count", {R(bad)}), 0) << bad;
        EXPECT_EQ(CallReal("physics_particle_group_get_mass", {R(bad)}), 0) << bad;
        EXPECT_EQ(CallReal("physics_particle_get_group_flags", {R(bad)}), 0) << bad;
        CallBuiltinNamed("physics_particle_group_join", {R(b), R(bad)});
    }
    EXPECT_EQ(CallReal("physics_particle_group_count", {R(b)}), nb);
}

TEST_F(PhysicsParticles, GroupQueriesInPixelsAndDegrees) {
    // The second argument, 3, becomes the group flags. The group is placed at (200,300) with
    // velocity (50,-20) in pixels.
    CallBuiltinNamed("physics_particle_group_begin",
                     {R(0), R(3), R(200), R(300), R(0), R(50), R(-20), R(0), R(0), R(1), R(1), R(0)});
    CallBuiltinNamed("physics_particle_group_circle", {R(40)});
    const double g = CallReal("physics_particle_group_end");
    ASSERT_EQ(g, 0);
    const double n = CallReal("physics_particle_group_count", {R(g)});
    EXPECT_GT(n, 0);
    EXPECT_NEAR(CallReal("physics_particle_group_get_centre_x", {R(g)}), 200.0, 1.0);
    EXPECT_NEAR(CallReal("physics_particle_group_get_centre_y", {R(g)}), 300.0, 1.0);
    EXPECT_NEAR(CallReal("physics_particle_group_get_vel_x", {R(g)}), 50.0, 1e-3);
    EXPECT_NEAR(CallReal("physics_particle_group_get_vel_y", {R(g)}), -20.0, 1e-3);
    EXPECT_NEAR(CallReal("physics_particle_group_get_ang_vel", {R(g)}), 0.0, 1e-3);
    // Each particle holds one cell 1.5 metres on a side at density 1, so the mass is n times 2.25.
    EXPECT_NEAR(CallReal("physics_particle_group_get_mass", {R(g)}), n * 1.5 * 1.5, 1e-3) << "density 1, spacing 1.5 m";
    EXPECT_GT(CallReal("physics_particle_group_get_inertia", {R(g)}), 0.0);
    EXPECT_EQ(CallReal("physics_particle_get_group_flags", {R(g)}), 3);
    CallBuiltinNamed("physics_particle_set_group_flags", {R(g), R(8)});
    EXPECT_EQ(CallReal("physics_particle_get_group_flags", {R(g)}), 8);
}

TEST_F(PhysicsParticles, WorldParametersDefaultsAndChecks) {
    struct Case {
        const char* getter;
        const char* setter;
        double defaultValue, set, expect;
    };
    // Every getter is read at its default, then at the value set. The count's bad value is -5
    // because it is read as an integer; the other values use NaN.
    const Case cases[] = {
        {"physics_particle_get_max_count", "physics_particle_set_max_count", 0, 3, 3},
        {"physics_particle_get_radius", "physics_particle_set_radius", 10, 5, 5},
        {"physics_particle_get_density", "physics_particle_set_density", 1, 2.5, 2.5},
        {"physics_particle_get_damping", "physics_particle_set_damping", 1, 0.5, 0.5},
        {"physics_particle_get_gravity_scale", "physics_particle_set_gravity_scale", 1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CallReal(c.getter), c.defaultValue, 1e-5) << c.getter;
        CallBuiltinNamed(c.setter, {R(c.set)});
        EXPECT_NEAR(CallReal(c.getter), c.expect, 1e-5) << c.getter;
        // A bad value is refused (the count is read as an integer: -5 is the bad one).
        CallBuiltinNamed(c.setter, {R(c.defaultValue == 0 ? -5.0 : NAN)});
        EXPECT_NEAR(CallReal(c.getter), c.expect, 1e-5) << c.getter << " refuses a bad value";
    }
    // The maximum count stops new particles and whole groups.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Particle(k, 0), k);
    EXPECT_EQ(Particle(5, 5), -1);
    EXPECT_EQ(BoxGroup(100, 100, 20, 20), -1);
    EXPECT_NE(LastError().find("Too many particles"), std::string::npos);
    EXPECT_EQ(Count(), 3);
    // Non-finite positions never reach the layer.
    CallBuiltinNamed("physics_particle_set_max_count", {R(0)});
    EXPECT_EQ(Particle(NAN, 0), -1);
    EXPECT_EQ(Count(), 3);
    // A fill of more particles than memory holds is refused before any is made.
    EXPECT_EQ(BoxGroup(0, 0, 1e8, 1e8), -1);
    EXPECT_EQ(Count(), 3);
}

// Records hold the fields chosen by the flags, in order; the position is
// restored afterwards.
TEST_F(PhysicsParticles, ExportWritesRecordsFieldByField) {
    // Argument order is flags, x, y, vx, vy, colour, alpha, category. This particle has flags 1,
    // position (10,20), velocity (30,-40), colour 0x332211, alpha 0.5 and category -7.
    CallReal("physics_particle_create", {R(1), R(10), R(20), R(30), R(-40), R(0x332211), R(0.5), R(-7)});
    CallReal("physics_particle_create", {R(2), R(50), R(60), R(0), R(0), R(0xFFFFFF), R(1), R(8)});
    const int buffer = NewBuffer(1);
    Buffer_Get(buffer)->Seek(eBuffer_SeekStart, 0);
    // Flags 31 ask for every field: 4 bytes of flags, 16 of position and velocity, 4 of colour and
    // 4 of category, 28 bytes a record. The call answers -1 even though it writes.
    EXPECT_EQ(CallReal("physics_particle_get_data", {R(buffer), R(31)}), -1);
    EXPECT_EQ(Buffer_Get(buffer)->GetPosition(), 0);
    const uint8_t* d = Buffer_Get(buffer)->Data();
    uint32_t u;
    float f[4];
    int32_t s;
    std::memcpy(&u, d, 4);
    std::memcpy(f, d + 4, 16);
    EXPECT_EQ(u, 1u);
    EXPECT_NEAR(f[0], 10.0f, 1e-4f);
    EXPECT_NEAR(f[1], 20.0f, 1e-4f);
    EXPECT_NEAR(f[2], 30.0f, 1e-4f);
    EXPECT_NEAR(f[3], -40.0f, 1e-4f);
    std::memcpy(&u, d + 20, 4);
    // Alpha 0.5 becomes 0x7F, and the colour's low byte 0x11 is written as red, so the packed word
    // reads 0x7F112233.
    EXPECT_EQ(u, 0x7F112233u) << "alpha, red, green, blue";
    std::memcpy(&s, d + 24, 4);
    EXPECT_EQ(s, -7);
    std::memcpy(&u, d + 28, 4);
    EXPECT_EQ(u, 2u) << "the second record follows at 28 bytes";

    // Flags 2 | 8: 12 bytes a particle; one particle; a range check.
    const int small = NewBuffer(1);
    Buffer_Get(small)->Seek(eBuffer_SeekStart, 0);
    // Particle 1 with flags 2 and 8 writes its position (8 bytes) then its colour (4 bytes). White
    // at alpha 1 packs to all ones.
    CallBuiltinNamed("physics_particle_get_data_particle", {R(1), R(small), R(2 | 8)});
    std::memcpy(f, Buffer_Get(small)->Data(), 8);
    std::memcpy(&u, Buffer_Get(small)->Data() + 8, 4);
    EXPECT_NEAR(f[0], 50.0f, 1e-4f);
    EXPECT_EQ(u, 0xFFFFFFFFu);
    const int untouched = NewBuffer(4);
    // Indices -1, 2 and 2147483647 all fall outside the two particles, so nothing is written and
    // the buffer's first byte stays 0.
    for (double bad : {-1.0, 2.0, 2147483647.0})
        EXPECT_EQ(CallReal("physics_particle_get_data_particle", {R(bad), R(untouched), R(31)}), -1);
    EXPECT_EQ(Buffer_Get(untouched)->Data()[0], 0);
    // A free group slot writes nothing and still answers -1.
    EXPECT_EQ(CallReal("physics_particle_group_get_data", {R(0), R(untouched), R(31)}), -1);
    EXPECT_EQ(Buffer_Get(untouched)->Data()[0], 0);
    ResetErrorRoad();
    g_ErrorDialogsOn = false;
    // An unknown buffer id is reported as an illegal buffer index.
    EXPECT_EQ(CallReal("physics_particle_get_data", {R(9999), R(31)}), -1);
    EXPECT_NE(LastError().find("Illegal Buffer Index"), std::string::npos);
}

// Every particle built-in reports a missing world with its own name, or the
// shared name some of them use, and answers its preset result.
TEST_F(PhysicsParticles, MissingWorldTextsAndResults) {
    // The room loses its world for all cases. Some built-ins name themselves by a shared name in
    // the error, such as physics_particle_data or physics_particles_draw.
    world.room.physicsWorld = nullptr;
    struct Case {
        const char* name;
        int args;
        const char* shown;
    };
    const Case cases[] = {
        {"physics_particle_create", 8, "physics_particle_create"},
        {"physics_particle_count", 0, "physics_particle_count"},
        {"physics_particle_get_data", 2, "physics_particle_data"},
        {"physics_particle_draw", 4, "physics_particles_draw"},
        {"physics_particle_draw_ext", 9, "physics_particles_draw"},
        {"physics_particle_get_max_count", 0, "physics_particle_max_count"},
        {"physics_particle_get_radius", 0, "physics_particle_radius"},
        {"physics_particle_get_density", 0, "physics_particle_density"},
        {"physics_particle_get_damping", 0, "physics_particle_damping"},
        {"physics_particle_get_gravity_scale", 0, "physics_particle_gravity_scale"},
        {"physics_particle_group_get_angle", 1, "physics_particle_group_get_angle"},
        {"physics_particle_group_end", 0, "physics_particle_group_end"},
    };
    for (const Case& c : cases) {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        // Each built-in gets its registered number of arguments, all zero.
        const SValue result = CallBuiltinNamed(c.name, std::vector<SValue>(size_t(c.args), R(0)));
        EXPECT_EQ(LastError().find(std::string(c.shown) + "() The current room does not have a physics world representation") !=
                      std::string::npos,
                  true)
            << c.name << ": " << LastError();
        // The draw built-ins are left out of the -1 result check.
        if (std::string(c.name).find("draw") == std::string::npos) {
            EXPECT_EQ(result.real, -1.0) << c.name;
        }
    }
    // The two debug draw built-ins report the missing world too.
    for (const char* name : {"physics_world_draw_debug", "physics_draw_debug"}) {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        CallBuiltinNamed(name, {R(3)});
        EXPECT_NE(LastError().find("The current room does not have a physics world representation"), std::string::npos)
            << name;
    }
}

// The model: particles fall, come to rest on a fixture without passing
// through it, keep apart, and the same start gives the same bytes.
TEST_F(PhysicsParticles, SteppedParticlesFallRestAndStayApart) {
    // Each run builds a new world with a static floor whose top is 480 pixels. A 120-pixel box of
    // particles centred at 300 pixels is stepped for 240 frames and the final positions are copied
    // out.
    const auto run = [&](std::vector<b2Vec2>* out) {
        MakeWorld(60, 0.1f);
        const int32_t object = world.AddObject("floor");
        CInstance* floor = Box(object, 500, 500, 400, 20, 0);
        BodyOf(floor)->SetType(b2_staticBody);
        EXPECT_GT(BoxGroup(500, 300, 60, 60), -1);
        for (int frame = 0; frame < 240; ++frame) Frame();
        *out = physics->m_pParticles->m_positions;
    };
    std::vector<b2Vec2> first, second;
    run(&first);
    run(&second);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    // The two runs are compared byte for byte, so any run-to-run difference, however small, fails.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(b2Vec2)), 0) << "deterministic";
    const float floorTop = 48.0f;  // (500 - 20) pixels x 0.1
    for (const b2Vec2& p : first) {
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_LE(p.y, floorTop) << "above the floor's top";
        EXPECT_GT(p.y, 30.0f) << "fell from 30 m";
    }
    // Finds the smallest distance over every pair of particles.
    float closest = 1e9f;
    for (size_t i = 0; i < first.size(); ++i)
        for (size_t j = i + 1; j < first.size(); ++j) closest = std::min(closest, b2Distance(first[i], first[j]));
    EXPECT_GT(closest, 0.5f) << "particles of radius 1 m keep apart";
}

// The whole physics table, in order, with its argument counts.
TEST_F(PhysicsParticles, RegistrationOrderAndCounts) {
    // The 98 built-ins in registration order. Each one's index, name and argument count must
    // match, and looking the name up must give back the same index.
    const std::vector<std::pair<const char*, int>> expected = {
        {"physics_world_create", 1}, {"physics_world_gravity", 2}, {"physics_world_update_speed", 1},
        {"physics_world_update_iterations", 1}, {"physics_world_draw_debug", 1}, {"physics_pause_enable", 1},
        {"physics_fixture_create", 0}, {"physics_fixture_set_kinematic", 1}, {"physics_fixture_set_awake", 2},
        {"physics_fixture_set_density", 2}, {"physics_fixture_set_restitution", 2}, {"physics_fixture_set_friction", 2},
        {"physics_fixture_set_collision_group", 2}, {"physics_fixture_set_sensor", 2},
        {"physics_fixture_set_linear_damping", 2}, {"physics_fixture_set_angular_damping", 2},
        {"physics_fixture_set_circle_shape", 2}, {"physics_fixture_set_box_shape", 3},
        {"physics_fixture_set_edge_shape", 5}, {"physics_fixture_set_polygon_shape", 1},
        {"physics_fixture_set_chain_shape", 2}, {"physics_fixture_add_point", 3}, {"physics_fixture_bind", 2},
        {"physics_fixture_bind_ext", 4}, {"physics_fixture_delete", 1},
        {"physics_apply_force", 4}, {"physics_apply_impulse", 4}, {"physics_apply_angular_impulse", 1},
        {"physics_apply_local_force", 4}, {"physics_apply_local_impulse", 4}, {"physics_apply_torque", 1},
        {"physics_mass_properties", 4}, {"physics_draw_debug", 0}, {"physics_test_overlap", 4},
        {"physics_remove_fixture", 2}, {"physics_get_friction", 1}, {"physics_get_density", 1},
        {"physics_get_restitution", 1}, {"physics_set_friction", 2}, {"physics_set_density", 2},
        {"physics_set_restitution", 2},
        {"physics_joint_distance_create", 7}, {"physics_joint_rope_create", 8}, {"physics_joint_revolute_create", 11},
        {"physics_joint_prismatic_create", 13}, {"physics_joint_pulley_create", 12}, {"physics_joint_wheel_create", 12},
        {"physics_joint_gear_create", 5}, {"physics_joint_weld_create", 8}, {"physics_joint_friction_create", 7},
        {"physics_joint_enable_motor", 2}, {"physics_joint_get_value", 2}, {"physics_joint_set_value", 3},
        {"physics_joint_delete", 1},
        {"physics_particle_create", 8}, {"physics_particle_delete", 1}, {"physics_particle_delete_region_circle", 3},
        {"physics_particle_delete_region_box", 4}, {"physics_particle_delete_region_poly", 1},
        {"physics_particle_set_flags", 2}, {"physics_particle_set_category_flags", 2}, {"physics_particle_draw", 4},
        {"physics_particle_draw_ext", 9}, {"physics_particle_count", 0}, {"physics_particle_get_data", 2},
        {"physics_particle_get_data_particle", 3}, {"physics_particle_group_begin", 12},
        {"physics_particle_group_circle", 2}, {"physics_particle_group_box", 3}, {"physics_particle_group_polygon", 1},
        {"physics_particle_group_add_point", 3}, {"physics_particle_group_end", 0}, {"physics_particle_group_join", 2},
        {"physics_particle_group_delete", 1}, {"physics_particle_group_count", 1},
        {"physics_particle_group_get_data", 3}, {"physics_particle_group_get_mass", 1},
        {"physics_particle_group_get_inertia", 1}, {"physics_particle_group_get_centre_x", 1},
        {"physics_particle_group_get_centre_y", 1}, {"physics_particle_group_get_vel_x", 1},
        {"physics_particle_group_get_vel_y", 1}, {"physics_particle_group_get_ang_vel", 1},
        {"physics_particle_group_get_x", 1}, {"physics_particle_group_get_y", 1},
        {"physics_particle_group_get_angle", 1}, {"physics_particle_set_group_flags", 2},
        {"physics_particle_get_group_flags", 1}, {"physics_particle_get_max_count", 0},
        {"physics_particle_get_radius", 0}, {"physics_particle_get_density", 0}, {"physics_particle_get_damping", 0},
        {"physics_particle_get_gravity_scale", 0}, {"physics_particle_set_max_count", 1},
        {"physics_particle_set_radius", 1}, {"physics_particle_set_density", 1}, {"physics_particle_set_damping", 1},
        {"physics_particle_set_gravity_scale", 1},
    };
    ASSERT_EQ(expected.size(), 98u);
    ASSERT_EQ(g_FunctionCount, 98);
    for (int k = 0; k < 98; ++k) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int count = -1;
        Function_GetInfo(k, &name, &routine, &count);
        EXPECT_STREQ(name, expected[k].first) << k;
        EXPECT_EQ(count, expected[k].second) << name;
        int found = -1;
        EXPECT_TRUE(Function_Find(expected[k].first, &found));
        EXPECT_EQ(found, k);
    }
}

}  // namespace
