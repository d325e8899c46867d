#pragma once

// The sample scene's two sprites, shared by the scene writer, the sample
// script that makes them kit sprites and the screenshot test that probes
// them. The scene holds a small atlas of two square cells side by side (a
// white one, and a checker of two colours in blocks of two texels) drawn by a
// material that multiplies its texels with the vertex colours, and two
// objects with a MeshFilter and a MeshRenderer of that material. At Start the
// script builds a collection over the atlas (an entry per cell, the checker
// one with a box collider) and puts a sprite on each object; at the given
// Update it tints the white one.

#include <cstddef>
#include <cstdint>

constexpr int kSampleAtlasCellTexels = 4;
constexpr int kSampleAtlasWidth = 2 * kSampleAtlasCellTexels;
constexpr int kSampleAtlasHeight = kSampleAtlasCellTexels;
constexpr const char* kSampleAtlasName = "SampleAtlas";
constexpr const char* kSampleSpriteMaterialName = "SampleSpriteMaterial";
// Texel colours, RGBA bytes: the white cell, then the checker's two colours
// (the first at the cell's lower-left block).
constexpr uint8_t kSampleAtlasWhite[4] = {255, 255, 255, 255};
constexpr uint8_t kSampleCheckerColors[2][4] = {{255, 204, 0, 255}, {0, 153, 51, 255}};
constexpr float kSampleSpriteUnitsPerTexel = 0.1f;
// Each sprite is centred on its object.
constexpr float kSampleSpriteHalfSize = 0.5f * kSampleAtlasCellTexels * kSampleSpriteUnitsPerTexel;

struct SampleSprite
{
    const char* objectName;
    const char* entryName;
    int cell; // 0 the white cell, 1 the checker
    bool boxCollider;
    float position[3];
};
constexpr SampleSprite kSampleSprites[] = {
    {"SampleSpriteTinted", "white", 0, false, {-0.9f, 1.3f, 3.0f}},
    {"SampleSpriteChecker", "checker", 1, true, {0.9f, 1.3f, 3.0f}},
};
constexpr size_t kSampleSpriteCount = sizeof(kSampleSprites) / sizeof(kSampleSprites[0]);
// The tint the script gives the first sprite, at its third Update.
constexpr float kSampleSpriteTint[4] = {1.0f, 0.5f, 0.0f, 1.0f};
constexpr int kSampleSpriteTintUpdate = 3;
// The box collider entry's half depth.
constexpr float kSampleSpriteColliderHalfDepth = 0.1f;
