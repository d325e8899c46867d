#pragma once

// The scripts' handle of a loaded asset bundle: look-ups of its assets by
// name and type.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Object.h"

namespace OrvexEngine
{
class AssetBundle;
ORVEX_NATIVE_BINDING(AssetBundle_LoadAsset_Internal,
                     Object* (*)(AssetBundle*, zembla::String*, zembla::Object*));
ORVEX_NATIVE_BINDING(AssetBundle_LoadAssetWithSubAssets_Internal,
                     zembla::ArrayBase* (*)(AssetBundle*, zembla::String*, zembla::Object*));

class AssetBundle : public Object
{
    ZEMBLA_CLASS(AssetBundle, Object)
public:
    // The first asset of the name whose type derives from the given one; null
    // when none. A null name or type raises ArgumentNullException, an empty
    // name ArgumentException, before the binding runs.
    zembla::Ref<Object> LoadAsset(zembla::Ref<zembla::String> name, zembla::Ref<zembla::Object> type);
    // The first asset of the name whose type derives from the given one; null when none.
    zembla::Ref<Object> LoadAsset_Internal(zembla::Ref<zembla::String> name,
                                           zembla::Ref<zembla::Object> type);
    // Every such asset; an empty name means every entry.
    zembla::Ref<zembla::Array<zembla::Ref<Object>>>
    LoadAssetWithSubAssets_Internal(zembla::Ref<zembla::String> name, zembla::Ref<zembla::Object> type);
};
} // namespace OrvexEngine
