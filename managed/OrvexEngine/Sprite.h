#pragma once

// Sprite: the scripts' handle of a 2D image asset; Sprites.DataUtility: its
// texture coordinates, padding and minimum size; SortingLayer: the sorting
// value of a sorting-layer ID.

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "managed/OrvexEngine/Object.h"
#include "managed/OrvexEngine/Texture2D.h"

namespace OrvexEngine
{
class Sprite;
ORVEX_NATIVE_BINDING(Sprite_RectProperty, void (*)(Sprite*, Rect*));
ORVEX_NATIVE_BINDING(Sprite_Vector4Property, void (*)(Sprite*, Vector4*));
ORVEX_NATIVE_BINDING(Sprite_Vector2Property, void (*)(Sprite*, Vector2*));
ORVEX_NATIVE_BINDING(Sprite_get_pixelsPerUnit, float (*)(Sprite*));
ORVEX_NATIVE_BINDING(Sprite_get_texture, Texture2D* (*)(Sprite*));
ORVEX_NATIVE_BINDING(SortingLayer_GetLayerValueFromID, int32_t (*)(int32_t));

class Sprite : public Object
{
    ZEMBLA_CLASS(Sprite, Object)
public:
    // The sprite's rectangle in its source texture, in pixels.
    Rect get_rect();
    float get_pixelsPerUnit();
    // The texture of its render data; null when none.
    zembla::Ref<Texture2D> get_texture();
    // The rectangle within the (possibly packed) texture; a tightly packed
    // sprite raises OrvexException.
    Rect get_textureRect();
    // Border widths in pixels: left, bottom, right, top.
    Vector4 get_border();
};

namespace Sprites
{
class DataUtility : public zembla::Object
{
    ZEMBLA_CLASS(DataUtility, zembla::Object)
public:
    // Texture coordinates of the rectangle inside the border; (0, 0, 1, 1) without a texture.
    static Vector4 GetInnerUV(Sprite* sprite);
    static Vector4 GetOuterUV(Sprite* sprite);
    static Vector4 GetPadding(Sprite* sprite);
    // (border left + right, border bottom + top).
    static Vector2 GetMinSize(Sprite* sprite);
};
} // namespace Sprites

class SortingLayer : public zembla::Object
{
    ZEMBLA_CLASS(SortingLayer, zembla::Object)
public:
    // The layer's place relative to "Default"; 0 for an unknown ID.
    static int32_t GetLayerValueFromID(int32_t id);
};
} // namespace OrvexEngine
