// Native side of the scripts' sprites (Sprite, Sprites.DataUtility) and of the
// sorting-layer query (SortingLayer).

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Objects/BaseClasses/TagManager.h"
#include "Runtime/Textures/Sprite/Sprite.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "managed/OrvexEngine/Sprite.h"

namespace OrvexEngine
{
namespace
{
::Sprite& Self(Sprite* handle)
{
    // Inside this namespace the plain name Sprite is the scripts' type, so the leading :: is what
    // selects the engine's own. The handle is a scripting object under another type, hence the
    // cast before it is unwrapped.
    return *ScriptingSelfUnwrap<::Sprite>(reinterpret_cast<ScriptingObjectPtr>(handle));
}

// The four numbers cross one for one as a position and a size, not as two corners: x 2, y 4, width
// 10, height 6 covers x from 2 to 12.
Rect ToManaged(const Rectf& rect)
{
    return Rect(rect.x, rect.y, rect.width, rect.height);
}

Vector4 ToManaged(const Vector4f& value)
{
    return Vector4(value.x, value.y, value.z, value.w);
}

// Struct results leave through a pointer to storage the caller provides, and the whole struct is
// written in one assignment. Scalars and object references, as in the next two getters, are
// returned directly.
void Sprite_CUSTOM_INTERNAL_get_rect(Sprite* self, Rect* value)
{
    *value = ToManaged(Self(self).m_Rect);
}

float Sprite_Get_Custom_PropPixelsPerUnit(Sprite* self)
{
    return Self(self).m_PixelsToUnits;
}

// A sprite whose render data has no texture gives the scripts null, and the wrapper lookup runs
// just for a real texture.
Texture2D* Sprite_Get_Custom_PropTexture(Sprite* self)
{
    ::Texture2D* texture = Self(self).GetRenderData().texture;
    return texture != nullptr ? reinterpret_cast<Texture2D*>(ScriptingWrapperFor(texture)) : nullptr;
}

// Unlike get_rect, which copies a stored field, this asks the sprite for the rectangle on every
// call, so the two can differ for the same sprite.
void Sprite_CUSTOM_INTERNAL_get_textureRect(Sprite* self, Rect* value)
{
    *value = ToManaged(Self(self).GetTextureRectForScripts());
}

void Sprite_CUSTOM_INTERNAL_get_border(Sprite* self, Vector4* value)
{
    *value = ToManaged(Self(self).m_Border);
}

// The sprite arrives here as an ordinary argument rather than as the object the call is made on,
// yet it is the same kind of handle and goes through the same Self.
void DataUtility_CUSTOM_INTERNAL_CALL_GetInnerUV(Sprite* sprite, Vector4* value)
{
    *value = ToManaged(Self(sprite).GetInnerUV());
}

void DataUtility_CUSTOM_INTERNAL_CALL_GetOuterUV(Sprite* sprite, Vector4* value)
{
    *value = ToManaged(Self(sprite).GetOuterUV());
}

void DataUtility_CUSTOM_INTERNAL_CALL_GetPadding(Sprite* sprite, Vector4* value)
{
    *value = ToManaged(Self(sprite).GetPadding());
}

void DataUtility_CUSTOM_Internal_GetMinSize(Sprite* sprite, Vector2* value)
{
    // Held in a local so that both components come from a single call.
    const Vector2f size = Self(sprite).GetMinSize();
    *value = Vector2(size.x, size.y);
}

// Script IDs are signed while the tag manager looks them up unsigned, so the cast keeps the bits
// and changes the reading: -1 is looked up as 4294967295.
int32_t SortingLayer_CUSTOM_GetLayerValueFromID(int32_t id)
{
    TagManager* tags = GetTagManagerPtr();
    // Without a tag manager the answer is 0, which a script cannot tell from a layer whose value
    // is 0.
    return tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(id)) : 0;
}
} // namespace

void RegisterSpriteBindings()
{
    // The template argument describes the callback's signature, so callbacks of the same shape
    // share one: Sprite_RectProperty serves both rectangles. The compiler therefore can't notice
    // two such callbacks swapped between names; the string and the function on each entry have to
    // be matched by hand.
    RegisterNativeBinding<Sprite_RectProperty>("OrvexEngine.Sprite::INTERNAL_get_rect",
                                               &Sprite_CUSTOM_INTERNAL_get_rect);
    RegisterNativeBinding<Sprite_get_pixelsPerUnit>("OrvexEngine.Sprite::get_pixelsPerUnit",
                                                    &Sprite_Get_Custom_PropPixelsPerUnit);
    RegisterNativeBinding<Sprite_get_texture>("OrvexEngine.Sprite::get_texture",
                                              &Sprite_Get_Custom_PropTexture);
    RegisterNativeBinding<Sprite_RectProperty>("OrvexEngine.Sprite::INTERNAL_get_textureRect",
                                               &Sprite_CUSTOM_INTERNAL_get_textureRect);
    RegisterNativeBinding<Sprite_Vector4Property>("OrvexEngine.Sprite::INTERNAL_get_border",
                                                  &Sprite_CUSTOM_INTERNAL_get_border);
    RegisterNativeBinding<Sprite_Vector4Property>("OrvexEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV",
                                                  &DataUtility_CUSTOM_INTERNAL_CALL_GetInnerUV);
    RegisterNativeBinding<Sprite_Vector4Property>("OrvexEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV",
                                                  &DataUtility_CUSTOM_INTERNAL_CALL_GetOuterUV);
    RegisterNativeBinding<Sprite_Vector4Property>("OrvexEngine.Sprites.DataUtility::INTERNAL_CALL_GetPadding",
                                                  &DataUtility_CUSTOM_INTERNAL_CALL_GetPadding);
    RegisterNativeBinding<Sprite_Vector2Property>("OrvexEngine.Sprites.DataUtility::Internal_GetMinSize",
                                                  &DataUtility_CUSTOM_Internal_GetMinSize);
    RegisterNativeBinding<SortingLayer_GetLayerValueFromID>("OrvexEngine.SortingLayer::GetLayerValueFromID",
                                                            &SortingLayer_CUSTOM_GetLayerValueFromID);
}

ORVEX_NATIVE_BINDING_UNIT(SpriteBindings);
} // namespace OrvexEngine
