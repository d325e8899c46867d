#pragma once

// zorpSpriteSizing: how texels map to world units, either through texels per
// world unit or through a reference camera's orthographic size and screen
// height.

#include "Platform/Zembla/ClassBuilder.h"

#include <cstdint>

namespace sprite_kit
{
class zorpCamera;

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
    static zembla::Ref<zorpSpriteSizing> UnitSizing() { return FromPixelsPerMeter(1.0f); }
    // Kind Explicit with the camera's size and reference screen; the first
    // form uses the height for the width too.
    static zembla::Ref<zorpSpriteSizing> ExplicitSize(float size, float height);
    static zembla::Ref<zorpSpriteSizing> ExplicitSize(float size, float width, float height);
    // The sizing that matches the settings of the camera's configuration
    // root: a perspective camera takes 100 texels per unit, an orthographic
    // one its pixels per meter or its size over the passed camera's native
    // height. No camera, or a sizing mode of no meaning, keeps the defaults.
    static zembla::Ref<zorpSpriteSizing> ForCamera(zembla::Ref<zorpCamera> camera);

    void CopyFrom(zembla::Ref<zorpSpriteSizing> other);
    // The sizing of data written before sizings existed: one texel per unit
    // when the data used pixel units, else the old camera's size and height.
    void SetLegacy(bool usePixelsPerMeter, float legacyOrthoSize, float legacyHeight);

    // 0.5 per pixels-per-meter sizing, else the orthographic size.
    float EffectiveOrthoSize();
    // The texels per unit, else the reference height.
    float EffectiveHeight();
    // World units per texel.
    float Scale();

    zorpSizingKind kind;
    float orthoSize;
    float pixelsPerMeter;
    float referenceWidth;
    float referenceHeight;
};
} // namespace sprite_kit
