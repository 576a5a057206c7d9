// Sprites for collision tests, loaded from a fixture archive. Every sprite is
// 16 x 16 with its origin at (8, 8):
//   kSprBox     rectangle kind, one frame;
//   kSprHalf    precise, one frame, only the left half (columns 0-7) solid;
//   kSprRotated rotated-rectangle kind, one frame;
//   kSprAnimated precise, two frames, every pixel solid.
#pragma once
#include <cstdint>
#include <memory>

struct FixtureArchive;

constexpr int32_t kSprBox = 0;
constexpr int32_t kSprHalf = 1;
constexpr int32_t kSprRotated = 2;
constexpr int32_t kSprAnimated = 3;

class CCollisionSprites {
public:
    CCollisionSprites();
    ~CCollisionSprites();

private:
    std::unique_ptr<FixtureArchive> m_archive;
};

// A new object of the world's store using the sprite; returns its index.
int32_t CollisionObject(int32_t sprite);
