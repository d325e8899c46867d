#pragma once

// zorpSpriteSizing: how texels map to world units, either through texels per
// world unit or through a reference camera's orthographic size and screen
// height.

#include "Platform/Zembla/ClassBuilder.h"

#include <cstdint>

namespace sprite_kit
{
enum class zorpSizingKind : int32_t
{
    Explicit = 0,
    PixelsPerMeter = 1,
};
ZEMBLA_ENUM(zorpSizingKind);

class zorpSpriteSizing : public zembla::Object
{
    ZEMBLA_CLASS(zorpSpriteSizing, zembla::Object)
public:
    // Kind PixelsPerMeter at 100, a reference screen of 960 x 640 at size 10.
    void Ctor();

    static zembla::Ref<zorpSpriteSizing> FromPixelsPerMeter(float value);
    static zembla::Ref<zorpSpriteSizing> DefaultSizing() { return FromPixelsPerMeter(100.0f); }
    // The sizing of data written before sizings existed: one texel per unit
    // when the data used pixel units, else the old camera's size and height.
    void SetLegacy(bool usePixelsPerMeter, float legacyOrthoSize, float legacyHeight);

    zorpSizingKind kind;
    float orthoSize;
    float pixelsPerMeter;
    float referenceWidth;
    float referenceHeight;
};
} // namespace sprite_kit
