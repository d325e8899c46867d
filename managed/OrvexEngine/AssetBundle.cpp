#include "managed/OrvexEngine/AssetBundle.h"

namespace OrvexEngine
{
zembla::Ref<Object> AssetBundle::LoadAsset_Internal(zembla::Ref<zembla::String> name, zembla::Ref<zembla::Object> type)
{
    static constinit zembla::BindingSlot<AssetBundle_LoadAsset_Internal::Function> s_Binding{
        "OrvexEngine.AssetBundle::LoadAsset_Internal(System.String,System.Type)"};
    return zembla::Ref<Object>(s_Binding(this, name.Get(), type.Get()));
}

zembla::Ref<zembla::Array<zembla::Ref<Object>>> AssetBundle::LoadAssetWithSubAssets_Internal(
    zembla::Ref<zembla::String> name, zembla::Ref<zembla::Object> type)
{
    static constinit zembla::BindingSlot<AssetBundle_LoadAssetWithSubAssets_Internal::Function> s_Binding{
        "OrvexEngine.AssetBundle::LoadAssetWithSubAssets_Internal(System.String,System.Type)"};
    return zembla::Ref<zembla::Array<zembla::Ref<Object>>>::FromObjectUnchecked(
        s_Binding(this, name.Get(), type.Get()));
}

void ZemblaDescribe(zembla::ClassBuilder<AssetBundle>& c)
{
    c.Name("OrvexEngine", "AssetBundle").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}
ZEMBLA_REGISTER(AssetBundle);
} // namespace OrvexEngine
