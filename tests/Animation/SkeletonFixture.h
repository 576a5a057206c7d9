// A small hand-made skeleton for the skeleton tests: three bones, four slots
// (a body, an arm with two skins' images, a clipping-free hit box and an
// empty slot), an event and two animations; its atlas has one page.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Animation/Animation_SpriteData.h"
#include "ImageFixture.h"
#include "Scrambler.h"

// 60 frames at the room-less rate of 30: walk lasts 2 seconds, idle 1.
inline const char* kHeroJson = R"({
 "bones": [
  {"name": "root"},
  {"name": "body", "parent": "root", "y": 10},
  {"name": "arm", "parent": "body", "x": 5, "length": 8, "rotation": 0}
 ],
 "slots": [
  {"name": "body", "bone": "body", "attachment": "body"},
  {"name": "arm", "bone": "arm", "attachment": "arm", "blend": 1, "dark": [0.5, 0.25, 1, 1]},
  {"name": "hitbox", "bone": "root", "attachment": "box"},
  {"name": "empty", "bone": "root"}
 ],
 "skins": [
  {"name": "default", "attachments": {
    "body": {"body": {"type": "region", "width": 20, "height": 20}},
    "arm": {"arm": {"type": "region", "x": 5}},
    "hitbox": {"box": {"type": "boundingbox", "vertices": [-10, -10, 10, -10, 10, 10, -10, 10]}}
  }},
  {"name": "red", "attachments": {
    "arm": {"armRed": {"type": "region", "path": "armRed"}}
  }}
 ],
 "events": [{"name": "step", "int": 3, "float": 0.5, "string": "left"}],
 "animations": [
  {"name": "walk", "timelines": [
    {"type": "rotate", "bone": "arm", "keys": [[0, 0], [2, 90]]},
    {"type": "event", "keys": [[0.5, "step"], [1.5, "step", 7, 1.25, "right"]]}
  ]},
  {"name": "idle", "timelines": [
    {"type": "translate", "bone": "body", "keys": [[0, 0, 0], [1, 10, 0]]}
  ]}
 ]
})";

inline const char* kHeroAtlas =
    "# hero\n"
    "page hero.png 64 64\n"
    "region body 0 0 20 20\n"
    "region arm 20 0 10 4\n"
    "region armRed 30 0 10 4\n";

inline std::vector<uint8_t> HeroPng() {
    const std::string png = MakeTestImage(64, 64, std::vector<uint32_t>(64 * 64, 0xFF0000FFu));
    return std::vector<uint8_t>(png.begin(), png.end());
}

// A version 0 block of the hero (header words, texts, image).
inline std::vector<uint8_t> HeroBlock(const char* json = kHeroJson, const char* atlas = kHeroAtlas) {
    return SkeletonPayload(0, json, atlas, {SkeletonPageImage{64, 64, HeroPng()}});
}

// Loads a version 0 block the way the sprite reader hands it over.
inline bool LoadBlock(CSkeletonSpriteData& data, const std::vector<uint8_t>& block) {
    auto word = [&](size_t at) { return uint32_t(block[at]) | uint32_t(block[at + 1]) << 8 | uint32_t(block[at + 2]) << 16 | uint32_t(block[at + 3]) << 24; };
    return data.LoadFromMemory(block.data() + 24, word(4), word(8), word(12), word(16), word(20));
}

// The text with its first occurrence of from replaced (a failure when absent).
inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}
