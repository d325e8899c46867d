#pragma once

// The application's colour palette and its six-digit hexadecimal colour
// texts. Main thread only.

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Color.h"

namespace app_scripts
{
class ColourHelper : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(ColourHelper, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();
    // Two digits per channel, r then g then b. A channel whose low digit
    // rounds up to 16 carries into its high digit (0.5 gives "80").
    virtual zembla::Ref<zembla::String> HexFromRgb(float r, float g, float b);
    // IndexOutOfRangeException outside 0 to 15.
    virtual zembla::Ref<zembla::String> HexDigit(int32_t value);

    static zembla::Ref<ColourHelper> instance;

    zembla::Ref<zembla::Array<OrvexEngine::Color>> palette;
    int32_t lineColourIndex;
};

class FadeTweenEffect;
// SetColour on the effect with palette colour `index` of the shared helper.
void SetPaletteColour(FadeTweenEffect& effect, int32_t index);
} // namespace app_scripts
