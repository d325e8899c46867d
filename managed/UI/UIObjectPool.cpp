/*
 * Holds the parts of the pools that do not depend on the element type: the three generic
 * definitions that the instantiations name in their own descriptions, the repeated-release error,
 * and the registration of the value-type list pools.
 */
#include "managed/UI/UIObjectPool.h"

#include "Platform/Zembla/corlib/Reflection.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/CanvasRenderer.h"
#include "managed/OrvexEngine/Debug.h"

namespace OrvexEngine
{
namespace
{
constexpr uint32_t kFlags = zembla::kTypeAttrPublic | zembla::kTypeAttrBeforeFieldInit;
} // namespace

zembla::Class* UIObjectPoolDefinition()
{
    // Made at the first call and then kept, so that all instantiations refer to one definition
    // instead of each getting its own.
    static zembla::Class* s_Definition =
        zembla::NewGenericDefinition("OrvexEngine.UI", "OrvexEngine.UI", "UIObjectPool`1",
                                     zembla::ClassOf<zembla::Object>(), kFlags | zembla::kTypeAttrSealed);
    return s_Definition;
}

zembla::Class* UIListPoolDefinition()
{
    // Abstract and sealed together mark a static class in managed metadata.
    static zembla::Class* s_Definition = zembla::NewGenericDefinition(
        "OrvexEngine.UI", "OrvexEngine.UI", "UIListPool`1", zembla::ClassOf<zembla::Object>(),
        kFlags | zembla::kTypeAttrAbstract | zembla::kTypeAttrSealed);
    return s_Definition;
}

zembla::Class* UIPoolActionDefinition()
{
    static zembla::Class* s_Definition = zembla::NewGenericDefinition(
        "OrvexEngine.UI", "OrvexEngine.UI", "UIPoolAction`1", zembla::ClassOf<zembla::MulticastDelegate>(),
        zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    return s_Definition;
}

void ReportRepeatedPoolRelease()
{
    // This only logs; the pool's Release then returns before its callbacks run and before the
    // element is stored.
    Debug::LogError(zembla::String::FromUtf8(
        "An element was given back to its pool twice in a row; the second release is ignored."));
}

// The value-type lists the vertex streams borrow, listed with the registry.
ZEMBLA_REGISTER(UIListPool<Vector3>);
ZEMBLA_REGISTER(UIListPool<Color32>);
ZEMBLA_REGISTER(UIListPool<Vector2>);
ZEMBLA_REGISTER(UIListPool<Vector4>);
ZEMBLA_REGISTER(UIListPool<int32_t>);
ZEMBLA_REGISTER(UIListPool<UIVertex>);
} // namespace OrvexEngine
