/*
 * Supplies the default values, the comparisons and the runtime type descriptions of the three
 * transition records. The two value records compare field by field, with colours and sprites going
 * through the engine's own equality and plain numbers through exact float comparison. Each
 * describe function lists a type's name, fields, saved-data names and callable methods, and the
 * registration below it hands that description to the runtime. A member left out of the describe
 * function is therefore unknown there even though C++ code can use it.
 */
#include "managed/UI/Controls/TransitionRecords.h"

#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/Serialization.h"

namespace OrvexEngine
{
using zembla::Ref;

namespace
{
// Maps byte-style channels to the 0 to 1 range: 245 becomes about 0.961 and 128 about 0.502.
// Nothing is clamped, so an argument above 255 gives a channel above 1.
Color Color255(float r, float g, float b, float a)
{
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

// Goes through the engine's equality instead of comparing the references, because a reference can
// outlive its sprite. A destroyed sprite therefore matches an empty slot.
bool SameSprite(const Ref<Sprite>& a, const Ref<Sprite>& b)
{
    return OrvexEngine::Object::op_Equality(a.Get(), b.Get());
}
} // namespace

// Use this instead of an empty record when a visible tint is wanted: an empty one has a multiplier
// of 0, which takes all four channels of any tint to 0.
ColorBlock ColorBlock::Defaults()
{
    ColorBlock block{};
    block.m_NormalColor = Color255(255, 255, 255, 255);
    block.m_HighlightedColor = Color255(245, 245, 245, 255);
    block.m_PressedColor = Color255(200, 200, 200, 255);
    // Same grey as the pressed colour; only the alpha, 128/255 or about 0.5, tells the two states
    // apart.
    block.m_DisabledColor = Color255(200, 200, 200, 128);
    block.m_TintMultiplier = 1.0f;
    block.m_FadeDuration = 0.1f;
    return block;
}

// The multiplier and the duration have no tolerance: 0.1f and 0.1001f make two blocks different,
// and a NaN in either makes a block unequal even to itself. A field added to the struct must be
// added here too, or changes to it go unnoticed by both operators.
bool ColorBlock::Equals(const ColorBlock& other) const
{
    return m_NormalColor == other.m_NormalColor && m_HighlightedColor == other.m_HighlightedColor &&
           m_PressedColor == other.m_PressedColor && m_DisabledColor == other.m_DisabledColor &&
           m_TintMultiplier == other.m_TintMultiplier && m_FadeDuration == other.m_FadeDuration;
}

// Two slots that are both empty count as equal, so two records with no sprites at all are equal.
bool SpriteState::Equals(const SpriteState& other) const
{
    return SameSprite(m_HighlightedSprite, other.m_HighlightedSprite) &&
           SameSprite(m_PressedSprite, other.m_PressedSprite) &&
           SameSprite(m_DisabledSprite, other.m_DisabledSprite);
}

// These are only starting values. The setters store any string, null included, without checking
// it.
void AnimationTriggers::Ctor()
{
    m_NormalTrigger = zembla::String::FromUtf8("Normal");
    m_HighlightedTrigger = zembla::String::FromUtf8("Highlighted");
    m_PressedTrigger = zembla::String::FromUtf8("Pressed");
    m_DisabledTrigger = zembla::String::FromUtf8("Disabled");
}

// The names given as strings are what the runtime sees, and they need not follow the C++ side: the
// namespace here is OrvexEngine.UI, while the struct lives in OrvexEngine.
void ZemblaDescribe(zembla::ClassBuilder<ColorBlock>& c)
{
    using B = ColorBlock;
    c.Name("OrvexEngine.UI", "ColorBlock")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    // The field is private to managed code, so SerializeField is what marks it for saving. The
    // former name lets data stored under "normalColor" still find this field; dropping it would
    // lose the colour from such data.
    ZEMBLA_FIELD(c, B, m_NormalColor, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("normalColor");
    // Two former names, since saved data may hold this colour under either one.
    ZEMBLA_FIELD(c, B, m_HighlightedColor, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("m_SelectedColor")
        .Attribute<FormerlySerializedAsAttribute>("highlightedColor");
    ZEMBLA_FIELD(c, B, m_PressedColor, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("pressedColor");
    ZEMBLA_FIELD(c, B, m_DisabledColor, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("disabledColor");
    // The one field of this block without a former name, so saved data has to use the current one.
    ZEMBLA_FIELD(c, B, m_TintMultiplier, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, B, m_FadeDuration, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("fadeDuration");
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    // The description lists no constructor, so this static method is how managed code gets a block
    // with usable values.
    c.Method<&B::Defaults>("Defaults", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
    // The four colours are registered with getters only; the multiplier and the duration below
    // have setters as well.
    c.Method<&B::get_normalColor>("get_normalColor", kAccessor);
    c.Method<&B::get_highlightedColor>("get_highlightedColor", kAccessor);
    c.Method<&B::get_pressedColor>("get_pressedColor", kAccessor);
    c.Method<&B::get_disabledColor>("get_disabledColor", kAccessor);
    c.Method<&B::get_tintMultiplier>("get_tintMultiplier", kAccessor);
    c.Method<&B::set_tintMultiplier>("set_tintMultiplier", kAccessor);
    c.Method<&B::get_fadeDuration>("get_fadeDuration", kAccessor);
    c.Method<&B::set_fadeDuration>("set_fadeDuration", kAccessor);
    c.Method<&B::op_Equality>("op_Equality", kAccessor | zembla::kMethodAttrStatic);
    c.Method<&B::op_Inequality>("op_Inequality", kAccessor | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(ColorBlock);

void ZemblaDescribe(zembla::ClassBuilder<SpriteState>& c)
{
    using S = SpriteState;
    c.Name("OrvexEngine.UI", "SpriteState")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, S, m_HighlightedSprite, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("m_SelectedSprite")
        .Attribute<FormerlySerializedAsAttribute>("highlightedSprite");
    ZEMBLA_FIELD(c, S, m_PressedSprite, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("pressedSprite");
    ZEMBLA_FIELD(c, S, m_DisabledSprite, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("disabledSprite");
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&S::get_highlightedSprite>("get_highlightedSprite", kAccessor);
    c.Method<&S::get_pressedSprite>("get_pressedSprite", kAccessor);
    c.Method<&S::get_disabledSprite>("get_disabledSprite", kAccessor);
    // The operators take both records by value and share Equals, so equality and inequality cannot
    // disagree.
    c.Method<&S::op_Equality>("op_Equality", kAccessor | zembla::kMethodAttrStatic);
    c.Method<&S::op_Inequality>("op_Inequality", kAccessor | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(SpriteState);

void ZemblaDescribe(zembla::ClassBuilder<AnimationTriggers>& c)
{
    using T = AnimationTriggers;
    c.Name("OrvexEngine.UI", "AnimationTriggers")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, T, m_NormalTrigger, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("normalTrigger");
    ZEMBLA_FIELD(c, T, m_HighlightedTrigger, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("highlightedTrigger")
        .Attribute<FormerlySerializedAsAttribute>("m_SelectedTrigger");
    ZEMBLA_FIELD(c, T, m_PressedTrigger, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("pressedTrigger");
    ZEMBLA_FIELD(c, T, m_DisabledTrigger, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("disabledTrigger");
    // Unlike the two value records, this type is an object with a constructor, which fills in the
    // four trigger names.
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&T::get_normalTrigger>("get_normalTrigger", kAccessor);
    c.Method<&T::set_normalTrigger>("set_normalTrigger", kAccessor);
    c.Method<&T::get_highlightedTrigger>("get_highlightedTrigger", kAccessor);
    c.Method<&T::set_highlightedTrigger>("set_highlightedTrigger", kAccessor);
    c.Method<&T::get_pressedTrigger>("get_pressedTrigger", kAccessor);
    c.Method<&T::set_pressedTrigger>("set_pressedTrigger", kAccessor);
    c.Method<&T::get_disabledTrigger>("get_disabledTrigger", kAccessor);
    c.Method<&T::set_disabledTrigger>("set_disabledTrigger", kAccessor);
}
ZEMBLA_REGISTER(AnimationTriggers);
} // namespace OrvexEngine
