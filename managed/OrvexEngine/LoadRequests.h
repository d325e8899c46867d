#pragma once

// The handles of background asset loads: AssetBundleRequest (an asset of a
// loaded bundle) and ResourceRequest (an asset of the resource table). Both
// are operations whose native pointer comes first (AsyncOperation); their own
// fields follow in this order, which the native side relies on.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/YieldInstructions.h"

namespace OrvexEngine
{
class AssetBundle;

class AssetBundleRequest final : public AsyncOperation
{
    ZEMBLA_CLASS(AssetBundleRequest, AsyncOperation)
public:
    // The first asset of the bundle with the name and type; a request
    // without a bundle raises NullReferenceException.
    zembla::Ref<OrvexEngine::Object> get_asset();
    // Every asset of the bundle with the name and type (all entries for an
    // empty name); a request without a bundle raises NullReferenceException.
    zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::Object>>> get_allAssets();

    zembla::Ref<AssetBundle> bundle;
    zembla::Ref<zembla::String> assetName;
    zembla::Ref<zembla::Object> assetType;
};

class ResourceRequest final : public AsyncOperation
{
    ZEMBLA_CLASS(ResourceRequest, AsyncOperation)
public:
    // The object listed under the path with the type (Resources.Load).
    zembla::Ref<OrvexEngine::Object> get_asset();

    zembla::Ref<zembla::String> resourcePath;
    zembla::Ref<zembla::Object> resourceType;
};
} // namespace OrvexEngine
