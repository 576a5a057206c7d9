// Particle systems on room layers: creation on a layer or at a depth, moving
// to another layer, depth changes applied once after the phase, and the way
// systems follow their layers from one room to the next (rooms from the
// archive writer, entered as the room change enters them).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ArchiveFixture.h"
#include "ArchiveWriter.h"
#include "BuiltinCall.h"
#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "ErrorCapture.h"
#include "Graphics/Graphics_Camera.h"
#include "Particle/Particle_Draw.h"
#include "Particle/Particle_Functions.h"
#include "Particle/Particle_Layer.h"
#include "Particle/Particle_System.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"

using namespace vntools;

namespace {

SValue R(double d) { return SValue::Real(d); }
SValue S(const char* text) { return SValue::String(text); }

RoomLayerDef Layer(const char* name, int32_t id, int32_t depth) {
    RoomLayerDef l;
    l.name = name;
    l.id = id;
    l.depth = depth;
    l.type = 2;
    return l;
}

class ParticleLayers : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        CLayerManager::InitPools();
        g_LayerModel = true;
        g_LayerTargetRoom = -1;
        Particles_Init();
        InitParticleFunctions();
        RoomDef first;
        first.name = "rmFirst";
        first.layers = {Layer("Effects", 5, 100), Layer("Back", 6, 300)};
        RoomDef second;
        second.name = "rmSecond";
        second.layers = {Layer("effects", 7, 200)};  // names match whatever their case
        writer.AddRoom(first);
        writer.AddRoom(second);
        archive = std::make_unique<FixtureArchive>(writer);
        Room_Init();
        ASSERT_TRUE(Room_Load(archive->Chunk("ROOM")));
        Enter(0);
    }
    void TearDown() override {
        Particles_Shutdown();
        Room_SetCurrent(nullptr);
        running.reset();
        Room_FreeAll();
        g_CameraManager.Reset();
        Code_FreeTable();
        Function_Free();
        g_LayerModel = false;
        ResetErrorRoad();
    }
    // The room's start as the room change does it: a copy of the definition
    // with its layers, then the particle systems placed.
    void Enter(int index) {
        auto next = std::make_unique<CRoom>();
        Room_SetCurrent(next.get());
        next->CopyFrom(Room_Get(index), false, false);
        CLayerManager::BuildRoomLayerRuntimeData(next.get());
        running = std::move(next);
        ParticleSystem_RoomStart();
    }
    void Change(int index) {
        ParticleSystem_RoomEnd();
        Room_SetCurrent(nullptr);
        running.reset();
        Enter(index);
    }
    static CLayer* LayerOf(int32_t ps) {
        return CLayerManager::GetLayerFromID(Room_Current, ParticleSystem_GetLayer(ps));
    }
    static double Real(const char* name, std::initializer_list<SValue> args) { return CallBuiltinNamed(name, args).real; }

    ArchiveWriter writer;
    std::unique_ptr<FixtureArchive> archive;
    std::unique_ptr<CRoom> running;
};

TEST_F(ParticleLayers, SystemsAreMadeOnALayerOrAtDepthZero) {
    const double onEffects = Real("part_system_create_layer", {S("EFFECTS"), R(1)});
    ASSERT_GE(onEffects, 0);
    EXPECT_EQ(ParticleSystem_GetLayer(int32_t(onEffects)), 5);
    EXPECT_EQ(ParticleSystem_Get(int32_t(onEffects))->depth, 100.0f);
    EXPECT_EQ(Real("part_system_create_layer", {R(6)}), onEffects + 1);  // by id, not persistent
    EXPECT_TRUE(ParticleSystem_Get(int32_t(onEffects) + 1)->destroyAtRoomEnd);
    // A layer the room does not have makes nothing.
    const int32_t before = ParticleSystem_Count();
    EXPECT_EQ(Real("part_system_create_layer", {S("Nowhere")}), -1);
    EXPECT_EQ(Real("part_system_create_layer", {R(99), R(1)}), -1);
    EXPECT_EQ(ParticleSystem_Count(), before);
    // Without a layer: the dynamic layer for depth 0.
    const int32_t plain = int32_t(Real("part_system_create", {}));
    CLayer* dynamic = LayerOf(plain);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_TRUE(dynamic->m_dynamic);
    EXPECT_EQ(dynamic->m_depth, 0);
    // part_system_layer answers -1 whether it moved the system or not.
    EXPECT_EQ(Real("part_system_layer", {R(plain), S("Back")}), -1);
    EXPECT_EQ(ParticleSystem_GetLayer(plain), 6);
    EXPECT_EQ(ParticleSystem_Get(plain)->depth, 300.0f);
    EXPECT_EQ(Real("part_system_layer", {R(plain), S("Nowhere")}), -1);
    EXPECT_EQ(ParticleSystem_GetLayer(plain), 6);
    EXPECT_EQ(Real("part_system_get_layer", {R(-1)}), -1);
    // Cleared, a system has no element until it gets a layer again.
    ParticleSystem_Clear(plain);
    EXPECT_EQ(ParticleSystem_GetLayer(plain), -1);
    EXPECT_FALSE(ParticleSystem_Get(plain)->destroyAtRoomEnd);
}

TEST_F(ParticleLayers, DepthChangesArePlacedOnceAfterThePhase) {
    const int32_t ps = ParticleSystem_Create(-1, true);
    const int32_t element = ParticleSystem_Get(ps)->elementID;
    Real("part_system_depth", {R(ps), R(40)});
    Real("part_system_depth", {R(ps), R(-25.7)});
    // Nothing moves within the phase.
    EXPECT_EQ(ParticleSystem_Get(ps)->elementID, element);
    EXPECT_EQ(LayerOf(ps)->m_depth, 0);
    const int32_t next = CLayerManager::NextElementID();
    UpdateActiveLists();
    // One new element, on the dynamic layer of the last depth, truncated.
    EXPECT_EQ(CLayerManager::NextElementID(), next + 1);
    ASSERT_NE(LayerOf(ps), nullptr);
    EXPECT_TRUE(LayerOf(ps)->m_dynamic);
    EXPECT_EQ(LayerOf(ps)->m_depth, -25);
    EXPECT_EQ(ParticleSystem_Get(ps)->depth, -25.7f);
    // A depth of no integer value lands at the nearest end.
    Real("part_system_depth", {R(ps), R(1e30)});
    UpdateActiveLists();
    EXPECT_EQ(LayerOf(ps)->m_depth, INT32_MAX);
}

TEST_F(ParticleLayers, SystemsFollowTheirLayersIntoTheNextRoom) {
    const int32_t named = int32_t(Real("part_system_create_layer", {S("Effects"), R(1)}));
    const int32_t passing = int32_t(Real("part_system_create_layer", {S("Back"), R(0)}));
    const int32_t back = int32_t(Real("part_system_create_layer", {S("Back"), R(1)}));
    const int32_t dynamic = int32_t(Real("part_system_create", {}));
    Real("part_system_depth", {R(dynamic), R(250)});
    UpdateActiveLists();
    for (int32_t ps : {named, passing, back, dynamic}) ASSERT_GE(ps, 0);
    const int32_t type = int32_t(Real("part_type_create", {}));
    Real("part_particles_create", {R(named), R(1), R(2), R(type), R(5)});

    Change(1);
    // The named layer of the same name (any case), the depth kept.
    EXPECT_EQ(ParticleSystem_GetLayer(named), 7);
    EXPECT_EQ(ParticleSystem_Get(named)->depth, 100.0f);
    EXPECT_EQ(Particles_Count(named), 5);  // persistent systems keep their particles
    // Not persistent: destroyed, its index free again.
    EXPECT_FALSE(ParticleSystem_Exists(passing));
    // A layer name the new room lacks is made at the system's depth.
    CLayer* made = LayerOf(back);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made->m_pName), "Back");
    EXPECT_FALSE(made->m_dynamic);
    EXPECT_EQ(made->m_depth, 300);
    // A system on a dynamic layer goes to the layer for its depth.
    ASSERT_NE(LayerOf(dynamic), nullptr);
    EXPECT_TRUE(LayerOf(dynamic)->m_dynamic);
    EXPECT_EQ(LayerOf(dynamic)->m_depth, 250);
    EXPECT_EQ(ParticleSystem_Create(-1, true), passing);

    // And back: "Back" exists there, and a second change keeps it all.
    Change(0);
    EXPECT_EQ(ParticleSystem_GetLayer(named), 5);
    EXPECT_EQ(ParticleSystem_GetLayer(back), 6);
    EXPECT_EQ(LayerOf(dynamic)->m_depth, 250);
}

}  // namespace
