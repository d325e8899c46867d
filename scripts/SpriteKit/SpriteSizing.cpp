/*
 * Holds the ratio between texels and world units in one of two forms, chosen by kind:
 * pixelsPerMeter alone, or orthoSize together with referenceHeight. Fields of the form not in use
 * keep their values, so readers should go through the kind-aware methods. These agree with each
 * other: Scale equals twice EffectiveOrthoSize divided by EffectiveHeight. The reference width is
 * stored and copied but enters none of these results.
 */
#include "scripts/SpriteKit/SpriteSizing.h"

#include "scripts/SpriteKit/KitCamera.h"

namespace sprite_kit
{
// These defaults give a Scale of 0.01. Switching only the kind to Explicit would give 2 x 10 / 640
// = 0.03125.
void zorpSpriteSizing::Ctor()
{
    kind = zorpSizingKind::PixelsPerMeter;
    orthoSize = 10.0f;
    pixelsPerMeter = 100.0f;
    referenceWidth = 960.0f;
    referenceHeight = 640.0f;
}

zembla::Ref<zorpSpriteSizing> zorpSpriteSizing::FromPixelsPerMeter(float value)
{
    zembla::Ref<zorpSpriteSizing> sizing = zembla::New<zorpSpriteSizing>();
    sizing->kind = zorpSizingKind::PixelsPerMeter;
    sizing->pixelsPerMeter = value;
    return sizing;
}

zembla::Ref<zorpSpriteSizing> zorpSpriteSizing::ExplicitSize(float size, float height)
{
    return ExplicitSize(size, height, height);
}

zembla::Ref<zorpSpriteSizing> zorpSpriteSizing::ExplicitSize(float size, float width, float height)
{
    zembla::Ref<zorpSpriteSizing> sizing = zembla::New<zorpSpriteSizing>();
    sizing->kind = zorpSizingKind::Explicit;
    sizing->orthoSize = size;
    sizing->referenceWidth = width;
    sizing->referenceHeight = height;
    return sizing;
}

// Starts from a default sizing and overwrites only what the camera decides, so a projection or
// sizing mode not handled below falls through with the defaults intact.
zembla::Ref<zorpSpriteSizing> zorpSpriteSizing::ForCamera(zembla::Ref<zorpCamera> camera)
{
    zembla::Ref<zorpSpriteSizing> sizing = zembla::New<zorpSpriteSizing>();
    if (camera == nullptr)
        return sizing;
    zembla::Ref<zorpCameraSettings> settings = camera->get_ConfigRoot()->settings;
    if (settings->projection == zorpProjectionKind::PerspectiveProjection)
    {
        sizing->kind = zorpSizingKind::PixelsPerMeter;
        sizing->pixelsPerMeter = 100.0f;
    }
    else if (settings->projection == zorpProjectionKind::OrthographicProjection)
    {
        if (settings->sizing == zorpOrthoSizing::SizeByPixelsPerMeter)
        {
            sizing->kind = zorpSizingKind::PixelsPerMeter;
            sizing->pixelsPerMeter = settings->pixelsPerMeter;
        }
        else if (settings->sizing == zorpOrthoSizing::SizeByOrthoSize)
        {
            sizing->kind = zorpSizingKind::Explicit;
            sizing->orthoSize = settings->orthoSize;
            // The height comes from the passed camera while the size comes from the configuration
            // root. Size 5 at a native height of 1000 gives a Scale of 0.01; the reference width
            // stays at 960.
            sizing->referenceHeight = static_cast<float>(camera->nativeHeight);
        }
    }
    return sizing;
}

// Copies the fields of both forms, so the kind can be switched later without losing the other
// values.
void zorpSpriteSizing::CopyFrom(zembla::Ref<zorpSpriteSizing> other)
{
    kind = other->kind;
    orthoSize = other->orthoSize;
    pixelsPerMeter = other->pixelsPerMeter;
    referenceWidth = other->referenceWidth;
    referenceHeight = other->referenceHeight;
}

float zorpSpriteSizing::EffectiveOrthoSize()
{
    // A half height of 0.5 spans one world unit, which EffectiveHeight then divides into
    // pixelsPerMeter texels.
    return kind == zorpSizingKind::PixelsPerMeter ? 0.5f : orthoSize;
}

float zorpSpriteSizing::EffectiveHeight()
{
    return kind == zorpSizingKind::PixelsPerMeter ? pixelsPerMeter : referenceHeight;
}

// An orthographic view is twice its size high, so size 10 over 640 texels makes a 64-texel sprite
// 2 units high. The divisor, pixelsPerMeter or referenceHeight, must not be zero.
float zorpSpriteSizing::Scale()
{
    return kind == zorpSizingKind::PixelsPerMeter ? 1.0f / pixelsPerMeter
                                                  : 2.0f * orthoSize / referenceHeight;
}

void zorpSpriteSizing::SetLegacy(bool usePixelsPerMeter, float legacyOrthoSize, float legacyHeight)
{
    // In pixel units the legacy size and height are ignored and Scale becomes 1. Otherwise
    // pixelsPerMeter and the reference width keep their values.
    if (usePixelsPerMeter)
    {
        kind = zorpSizingKind::PixelsPerMeter;
        pixelsPerMeter = 1.0f;
        return;
    }
    kind = zorpSizingKind::Explicit;
    orthoSize = legacyOrthoSize;
    referenceHeight = legacyHeight;
}

ZEMBLA_ENUM(zorpSizingKind)
{
    c.Name("", "zorpSizingKind").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpSpriteSizing>& c)
{
    using S = zorpSpriteSizing;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    c.Name("", "zorpSpriteSizing")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, S, kind, kPublic);
    ZEMBLA_FIELD(c, S, orthoSize, kPublic);
    ZEMBLA_FIELD(c, S, pixelsPerMeter, kPublic);
    ZEMBLA_FIELD(c, S, referenceWidth, kPublic);
    ZEMBLA_FIELD(c, S, referenceHeight, kPublic);
}

ZEMBLA_REGISTER(zorpSpriteSizing);
} // namespace sprite_kit
