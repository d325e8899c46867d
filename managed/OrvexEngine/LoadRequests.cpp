/*
 * Serves the asset getters of the two load requests by asking the bundle or the resource table at
 * the moment of the read. The name or path and the type stored in the request are the whole query.
 * No getter keeps its result or consults the state of the operation, so each read is a fresh
 * lookup. The describe functions give the runtime the fields and accessors of both classes.
 */
#include "managed/OrvexEngine/LoadRequests.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AssetBundle.h"
#include "managed/OrvexEngine/Resources.h"

namespace OrvexEngine
{
zembla::Ref<OrvexEngine::Object> AssetBundleRequest::get_asset()
{
    // Tested before the call through the reference, so that a missing bundle ends as a managed
    // exception and not as a call on null.
    if (!bundle)
        zembla::RaiseNullReferenceException();
    return bundle->LoadAsset(assetName, assetType);
}

zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::Object>>> AssetBundleRequest::get_allAssets()
{
    if (!bundle)
        zembla::RaiseNullReferenceException();
    return bundle->LoadAssetWithSubAssets_Internal(assetName, assetType);
}

zembla::Ref<OrvexEngine::Object> ResourceRequest::get_asset()
{
    // No guard here: the path and the type go on exactly as stored, null included.
    return Resources::Load(resourcePath, resourceType);
}

void ZemblaDescribe(zembla::ClassBuilder<AssetBundleRequest>& c)
{
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Name("OrvexEngine", "AssetBundleRequest")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // Listed in the order of the members in the header; a reordering there has to be matched on
    // the native side.
    ZEMBLA_FIELD(c, AssetBundleRequest, bundle, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AssetBundleRequest, assetName, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AssetBundleRequest, assetType, zembla::kFieldAttrPrivate);
    c.Method<&AssetBundleRequest::get_asset>("get_asset", kAccessor);
    c.Method<&AssetBundleRequest::get_allAssets>("get_allAssets", kAccessor);
}

void ZemblaDescribe(zembla::ClassBuilder<ResourceRequest>& c)
{
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Name("OrvexEngine", "ResourceRequest")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, ResourceRequest, resourcePath, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ResourceRequest, resourceType, zembla::kFieldAttrPrivate);
    c.Method<&ResourceRequest::get_asset>("get_asset", kAccessor);
}

ZEMBLA_REGISTER(AssetBundleRequest);
ZEMBLA_REGISTER(ResourceRequest);
} // namespace OrvexEngine
