#include "managed/OrvexEngine/Sprite.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"

namespace OrvexEngine
{
using zembla::BindingSlot;

Rect Sprite::get_rect()
{
    static constinit BindingSlot<Sprite_RectProperty::Function> s_Binding{
        "OrvexEngine.Sprite::INTERNAL_get_rect(OrvexEngine.Rect&)"};
    Rect value{};
    s_Binding(this, &value);
    return value;
}

float Sprite::get_pixelsPerUnit()
{
    static constinit BindingSlot<Sprite_get_pixelsPerUnit::Function> s_Binding{
        "OrvexEngine.Sprite::get_pixelsPerUnit()"};
    return s_Binding(this);
}

zembla::Ref<Texture2D> Sprite::get_texture()
{
    static constinit BindingSlot<Sprite_get_texture::Function> s_Binding{"OrvexEngine.Sprite::get_texture()"};
    return zembla::Ref<Texture2D>(s_Binding(this));
}

Rect Sprite::get_textureRect()
{
    static constinit BindingSlot<Sprite_RectProperty::Function> s_Binding{
        "OrvexEngine.Sprite::INTERNAL_get_textureRect(OrvexEngine.Rect&)"};
    Rect value{};
    s_Binding(this, &value);
    return value;
}

Vector4 Sprite::get_border()
{
    static constinit BindingSlot<Sprite_Vector4Property::Function> s_Binding{
        "OrvexEngine.Sprite::INTERNAL_get_border(OrvexEngine.Vector4&)"};
    Vector4 value{};
    s_Binding(this, &value);
    return value;
}

namespace Sprites
{
Vector4 DataUtility::GetInnerUV(Sprite* sprite)
{
    static constinit BindingSlot<Sprite_Vector4Property::Function> s_Binding{
        "OrvexEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV(OrvexEngine.Sprite,OrvexEngine.Vector4&)"};
    Vector4 value{};
    s_Binding(sprite, &value);
    return value;
}

Vector4 DataUtility::GetOuterUV(Sprite* sprite)
{
    static constinit BindingSlot<Sprite_Vector4Property::Function> s_Binding{
        "OrvexEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV(OrvexEngine.Sprite,OrvexEngine.Vector4&)"};
    Vector4 value{};
    s_Binding(sprite, &value);
    return value;
}

Vector4 DataUtility::GetPadding(Sprite* sprite)
{
    static constinit BindingSlot<Sprite_Vector4Property::Function> s_Binding{
        "OrvexEngine.Sprites.DataUtility::INTERNAL_CALL_GetPadding(OrvexEngine.Sprite,OrvexEngine.Vector4&)"};
    Vector4 value{};
    s_Binding(sprite, &value);
    return value;
}

Vector2 DataUtility::GetMinSize(Sprite* sprite)
{
    static constinit BindingSlot<Sprite_Vector2Property::Function> s_Binding{
        "OrvexEngine.Sprites.DataUtility::Internal_GetMinSize(OrvexEngine.Sprite,OrvexEngine.Vector2&)"};
    Vector2 value{};
    s_Binding(sprite, &value);
    return value;
}
} // namespace Sprites

int32_t SortingLayer::GetLayerValueFromID(int32_t id)
{
    static constinit BindingSlot<SortingLayer_GetLayerValueFromID::Function> s_Binding{
        "OrvexEngine.SortingLayer::GetLayerValueFromID(System.Int32)"};
    return s_Binding(id);
}

void ZemblaDescribe(zembla::ClassBuilder<Sprite>& c)
{
    c.Name("OrvexEngine", "Sprite")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&Sprite::get_rect>("get_rect", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&Sprite::get_pixelsPerUnit>("get_pixelsPerUnit",
                                         zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&Sprite::get_border>("get_border", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
}

void ZemblaDescribe(zembla::ClassBuilder<SortingLayer>& c)
{
    c.Name("OrvexEngine", "SortingLayer")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&SortingLayer::GetLayerValueFromID>("GetLayerValueFromID", zembla::kMethodAttrPublic);
}

namespace Sprites
{
void ZemblaDescribe(zembla::ClassBuilder<DataUtility>& c)
{
    c.Name("OrvexEngine.Sprites", "DataUtility")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}
ZEMBLA_REGISTER(DataUtility);
} // namespace Sprites

ZEMBLA_REGISTER(Sprite);
ZEMBLA_REGISTER(SortingLayer);
} // namespace OrvexEngine
