#include "scripts/SpriteKit/SpriteSizing.h"

namespace sprite_kit
{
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

void zorpSpriteSizing::SetLegacy(bool usePixelsPerMeter, float legacyOrthoSize, float legacyHeight)
{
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
