// The physics part of the debugger's instance record: a body's state in the
// record's order, zeros without a body.
#include <cstring>
#include <vector>

#include "Debug/Debug_Data.h"
#include "Debug/Debug_Packet.h"
#include "PhysicsWorldFixture.h"

namespace {

// Byte offset of the 18 physics fields in an instance record.
constexpr size_t kPhysicsAt = 56 * 4;

class DebugPhysicsRecord : public PhysicsRoom {
protected:
    // Serialises the whole instance record through Debug_WriteInstance into a new byte vector and
    // returns it, so the field readers below can index into it.
    std::vector<uint8_t> Record(CInstance* instance) {
        std::vector<uint8_t> out;
        SDebugWriter w{out};
        Debug_WriteInstance(instance, w);
        return out;
    }
    // Reads field number `field` of the physics block as a raw 32-bit value at kPhysicsAt + 4 *
    // field; field 3, for example, is at byte 224 + 12 = 236. It does no bounds check, so callers
    // must first assert the record is long enough.
    static uint32_t U32(const std::vector<uint8_t>& b, size_t field) {
        uint32_t v = 0;
        memcpy(&v, b.data() + kPhysicsAt + 4 * field, 4);
        return v;
    }
    // Same offsets as U32, but the four bytes are copied into a float; memcpy avoids an unaligned
    // or type-punned read.
    static float F32(const std::vector<uint8_t>& b, size_t field) {
        float v = 0;
        memcpy(&v, b.data() + kPhysicsAt + 4 * field, 4);
        return v;
    }
};

}  // namespace

TEST_F(DebugPhysicsRecord, ABodysStateInRecordOrder) {
    const int32_t object = world.AddObject("body");
    CInstance* ball = Box(object, 150.0f, 50.0f, 5.0f, 5.0f, 1.0f);
    ball->pPhysicsObject->SetAngularVelocity(90.0f);
    ball->pPhysicsObject->SetLinearVelocity(2.0f, -1.0f);
    ball->pPhysicsObject->SetBullet(true);
    const std::vector<uint8_t> r = Record(ball);
    // The 18 fields end at 224 + 72 = 296 bytes; this ASSERT stops the test before any read could
    // run past a shorter record.
    ASSERT_GE(r.size(), kPhysicsAt + 18 * 4);
    b2Body* body = BodyOf(ball);
    EXPECT_EQ(U32(r, 0), 1u) << "active";
    EXPECT_EQ(U32(r, 1), 0u) << "fixed rotation";
    EXPECT_NEAR(F32(r, 2), 90.0f, 1e-3f) << "degrees per second";
    // Only non-zero is required for the linear velocity fields, not the set values 2 and -1.
    EXPECT_NE(F32(r, 3), 0.0f) << "linear velocity x";
    EXPECT_NE(F32(r, 4), 0.0f) << "linear velocity y";
    EXPECT_NEAR(F32(r, 7), 150.0f, 1e-3f) << "position x";
    EXPECT_NEAR(F32(r, 8), 50.0f, 1e-3f) << "position y";
    // Float equality allows only a few ulps, so the record's angle must come from the body's angle
    // times this exact float factor.
    EXPECT_FLOAT_EQ(F32(r, 9), body->GetAngle() * 57.2957763671875f);
    EXPECT_EQ(U32(r, 10), 1u) << "bullet";
    EXPECT_NEAR(F32(r, 11), 150.0f, 1e-3f) << "centre of mass x";
    EXPECT_NEAR(F32(r, 12), 50.0f, 1e-3f) << "centre of mass y";
    EXPECT_EQ(U32(r, 13), 1u) << "dynamic";
    EXPECT_EQ(U32(r, 14), 0u) << "kinematic";
    EXPECT_FLOAT_EQ(F32(r, 15), body->GetInertia());
    EXPECT_FLOAT_EQ(F32(r, 16), body->GetMass());
    EXPECT_GT(F32(r, 16), 0.0f);
    EXPECT_EQ(U32(r, 17), 0u) << "awake";

    // The same instance without its body: eighteen zeros.
    CPhysicsObject* kept = ball->pPhysicsObject;
    // The body pointer is cleared only for one Record call and put back right after, so the
    // fixture still finds its body later.
    ball->pPhysicsObject = nullptr;
    const std::vector<uint8_t> bare = Record(ball);
    ball->pPhysicsObject = kept;
    // Every one of the 18 fields must read zero when the instance has no physics object.
    for (size_t field = 0; field < 18; ++field) EXPECT_EQ(U32(bare, field), 0u) << field;
}
