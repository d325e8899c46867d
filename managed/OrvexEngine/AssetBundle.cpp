/*
 * Looks up assets in a loaded bundle for scripts. LoadAsset validates its arguments and hands them
 * to LoadAsset_Internal, which calls the native binding; LoadAssetWithSubAssets_Internal goes to
 * its own binding directly.
 */
#include "managed/OrvexEngine/AssetBundle.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"

namespace OrvexEngine
{
zembla::Ref<Object> AssetBundle::LoadAsset(zembla::Ref<zembla::String> name, zembla::Ref<zembla::Object> type)
{
    if (!name)
        zembla::RaiseArgumentNullException("name");
    // Runs after the null test, since it reads the string, and before the type test: an empty name
    // with a null type therefore raises ArgumentException, not ArgumentNullException.
    if (name->get_Length() == 0)
        zembla::RaiseArgumentException("The AssetBundle can't load an asset without a name.");
    if (!type)
        zembla::RaiseArgumentNullException("type");
    return LoadAsset_Internal(name, type);
}

zembla::Ref<Object> AssetBundle::LoadAsset_Internal(zembla::Ref<zembla::String> name,
                                                    zembla::Ref<zembla::Object> type)
{
    static constinit zembla::BindingSlot<AssetBundle_LoadAsset_Internal::Function> s_Binding{
        "OrvexEngine.AssetBundle::LoadAsset_Internal(System.String,System.Type)"};
    return zembla::Ref<Object>(s_Binding(this, name.Get(), type.Get()));
}

// Makes no argument checks of its own. An empty name, which LoadAsset rejects, has a meaning here
// and must be passed through.
zembla::Ref<zembla::Array<zembla::Ref<Object>>>
AssetBundle::LoadAssetWithSubAssets_Internal(zembla::Ref<zembla::String> name,
                                             zembla::Ref<zembla::Object> type)
{
    static constinit zembla::BindingSlot<AssetBundle_LoadAssetWithSubAssets_Internal::Function> s_Binding{
        "OrvexEngine.AssetBundle::LoadAssetWithSubAssets_Internal(System.String,System.Type)"};
    // The binding returns an untyped array base, and the element type is taken on trust without a
    // check.
    return zembla::Ref<zembla::Array<zembla::Ref<Object>>>::FromObjectUnchecked(
        s_Binding(this, name.Get(), type.Get()));
}

void ZemblaDescribe(zembla::ClassBuilder<AssetBundle>& c)
{
    c.Name("OrvexEngine", "AssetBundle")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&AssetBundle::LoadAsset>("LoadAsset", zembla::kMethodAttrPublic);
    c.Method<&AssetBundle::LoadAssetWithSubAssets_Internal>("LoadAssetWithSubAssets_Internal",
                                                            zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(AssetBundle);
} // namespace OrvexEngine
