// The game's pictures. Every frame is drawn in the four colour classes the
// palette shaders map (light, main, dark, special), so every palette recolours
// it. Families drawn by hand are text pictures under game/manifest/art/ (one
// character per class, "." transparent, one grid per frame); every other
// sprite is drawn by the rule its manifest line names. Pictures never decide
// play: sizes, origins, boxes, masks and frame counts come from the manifest.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "GameAssets.h"
#include "Manifest.h"

namespace gamegen {

// The hand-drawn frames, by sprite name.
struct ArtBook {
    std::map<std::string, std::vector<Picture>> frames;
    std::map<std::string, std::string> family;  // sprite name -> the art file it comes from
};

// Reads every "*.txt" of folder (a missing folder holds nothing). A grid that
// does not match its sprite's size or frame count, a character that is not a
// class colour, an unknown sprite or one drawn twice stops the generator with
// the file, the line and the sprite named.
ArtBook ReadArt(const std::string& folder, const std::vector<SpriteEntry>& sprites);

// Which pictures to draw. Other draws every picture differently (mirrored, the
// rules with other patterns); play must not notice.
enum class PictureStyle { Game, Other };

// The rule names a manifest line may give ("draw=RULE").
bool IsDrawRule(const std::string& rule);

// A sprite's frames: its hand-drawn grids when the art book has them, else its rule's.
std::vector<Picture> SpritePictures(const SpriteEntry& sprite, const ArtBook& art, PictureStyle style);

// Every sprite's frames in a grid, each with its name under it, in the game's
// first palette on a grey ground.
Picture ContactSheet(const std::vector<SpriteEntry>& sprites, const std::vector<std::vector<Picture>>& frames);

}  // namespace gamegen
