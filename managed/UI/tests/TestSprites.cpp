// Sprites for the tests, made on the native side as an imported sprite would be.

#include "managed/UI/tests/ManagedUITestSupport.h"

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Textures/Sprite/Sprite.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace ui_test
{
// Fills the native sprite's fields directly and returns its script wrapper. The border components
// are passed on in their given order. The caller ends the sprite with DestroyTestSprite.
zembla::Ref<OrvexEngine::Sprite> NewTestSprite(OrvexEngine::Texture2D* texture, OrvexEngine::Rect rect,
                                               OrvexEngine::Vector4 border, float pixelsPerUnit)
{
    // The object is given its instance ID before its wrapper is requested below.
    auto* sprite = static_cast<::Sprite*>(
        AllocateInstanceID(ProduceObjectOfClass<::Sprite>(kMemBaseObject, kCreationModeRegister)));
    sprite->m_Rect = Rectf(rect.x, rect.y, rect.width, rect.height);
    sprite->m_Border = Vector4f(border.x, border.y, border.z, border.w);
    sprite->m_PixelsToUnits = pixelsPerUnit;
    // Without a texture the render data keeps the one it was created with, and no native pointer
    // is looked up.
    if (texture != nullptr)
        sprite->GetRenderData().texture =
            static_cast<::Texture2D*>(ScriptingObjectGetCachedPtr(FromManagedObject(texture)));
    // The texture rectangle equals the whole sprite rectangle, so nothing is trimmed.
    sprite->GetRenderData().textureRect = sprite->m_Rect;
    return zembla::Ref<OrvexEngine::Sprite>(
        reinterpret_cast<OrvexEngine::Sprite*>(ScriptingWrapperFor(sprite)));
}

void DestroyTestSprite(OrvexEngine::Sprite* sprite)
{
    // A null or already destroyed sprite is skipped, so a second call does nothing.
    if (!OrvexEngine::Object::op_Implicit(sprite))
        return;
    DestroyObjectImmediate(ScriptingObjectGetCachedPtr(FromManagedObject(sprite)), 0);
}
} // namespace ui_test
