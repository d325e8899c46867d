#pragma once

// What a selectable control shows in each interaction state: the colours of
// its tint transition (`ColorBlock`), the sprites of its sprite swap
// (`SpriteState`), both values copied on assignment and compared field by
// field, and the animator trigger names of its trigger transition
// (`AnimationTriggers`), an object shared by whoever holds it. A record read
// from a control is a copy; changing it changes nothing until it is assigned
// back through the control's setter.

#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Sprite.h"

namespace OrvexEngine
{
struct ColorBlock
{
    ZEMBLA_VALUE_TYPE(ColorBlock)

    Color m_NormalColor;
    Color m_HighlightedColor;
    Color m_PressedColor;
    Color m_DisabledColor;
    // Multiplies all four channels of the chosen tint; not clamped.
    float m_TintMultiplier;
    float m_FadeDuration;

    // Normal white, highlighted 245/255, pressed 200/255, disabled 200/255 at
    // alpha 128/255; multiplier 1, fade 0.1 s. A record made otherwise is all zero.
    static ColorBlock Defaults();

    Color get_normalColor() { return m_NormalColor; }
    Color get_highlightedColor() { return m_HighlightedColor; }
    Color get_pressedColor() { return m_PressedColor; }
    Color get_disabledColor() { return m_DisabledColor; }
    float get_tintMultiplier() { return m_TintMultiplier; }
    void set_tintMultiplier(float value) { m_TintMultiplier = value; }
    float get_fadeDuration() { return m_FadeDuration; }
    void set_fadeDuration(float value) { m_FadeDuration = value; }

    // Colours by the engine's colour equality, the two numbers exactly.
    bool Equals(const ColorBlock& other) const;
    static bool op_Equality(ColorBlock a, ColorBlock b) { return a.Equals(b); }
    static bool op_Inequality(ColorBlock a, ColorBlock b) { return !a.Equals(b); }
};

struct SpriteState
{
    ZEMBLA_VALUE_TYPE(SpriteState)

    // The normal state shows the image's own sprite.
    zembla::Ref<Sprite> m_HighlightedSprite;
    zembla::Ref<Sprite> m_PressedSprite;
    zembla::Ref<Sprite> m_DisabledSprite;

    zembla::Ref<Sprite> get_highlightedSprite() { return m_HighlightedSprite; }
    zembla::Ref<Sprite> get_pressedSprite() { return m_PressedSprite; }
    zembla::Ref<Sprite> get_disabledSprite() { return m_DisabledSprite; }

    // The three sprites by engine-object equality (a destroyed sprite equals none).
    bool Equals(const SpriteState& other) const;
    static bool op_Equality(SpriteState a, SpriteState b) { return a.Equals(b); }
    static bool op_Inequality(SpriteState a, SpriteState b) { return !a.Equals(b); }
};

class AnimationTriggers : public zembla::Object
{
    ZEMBLA_CLASS(AnimationTriggers, zembla::Object)
public:
    // "Normal", "Highlighted", "Pressed", "Disabled".
    void Ctor();

    zembla::Ref<zembla::String> get_normalTrigger() { return m_NormalTrigger; }
    void set_normalTrigger(zembla::Ref<zembla::String> value) { m_NormalTrigger = value; }
    zembla::Ref<zembla::String> get_highlightedTrigger() { return m_HighlightedTrigger; }
    void set_highlightedTrigger(zembla::Ref<zembla::String> value) { m_HighlightedTrigger = value; }
    zembla::Ref<zembla::String> get_pressedTrigger() { return m_PressedTrigger; }
    void set_pressedTrigger(zembla::Ref<zembla::String> value) { m_PressedTrigger = value; }
    zembla::Ref<zembla::String> get_disabledTrigger() { return m_DisabledTrigger; }
    void set_disabledTrigger(zembla::Ref<zembla::String> value) { m_DisabledTrigger = value; }

    zembla::Ref<zembla::String> m_NormalTrigger;
    zembla::Ref<zembla::String> m_HighlightedTrigger;
    zembla::Ref<zembla::String> m_PressedTrigger;
    zembla::Ref<zembla::String> m_DisabledTrigger;
};
} // namespace OrvexEngine
