// Native side of the scripts' asset-bundle look-ups.

#include <vector>

#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Files/Loading/AsyncOperation.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "managed/OrvexEngine/AssetBundle.h"
#include "managed/OrvexEngine/YieldInstructions.h"

namespace OrvexEngine
{
namespace
{
// The native class of a managed type: its own, or that of its nearest mapped base.
int32_t ClassIDOfType(zembla::Object* type)
{
    // The walk starts at the requested type and climbs by parent, so a script class with no ID of
    // its own is searched for by its closest mapped ancestor. It ends when there is no parent
    // left.
    const ScriptingManager& manager = GetScriptingManager();
    for (ScriptingClassPtr klass = ScriptingClassFromSystemType(FromManagedObject(type)); klass != nullptr;
         klass = ScriptingClassGetParent(klass))
    {
        const int32_t classID = manager.ScriptingClassToClassID(klass);
        // A negative ID means the manager has no mapping for this class; zero already counts as a
        // valid one.
        if (classID >= 0)
            return classID;
    }
    // With no mapped class in the whole chain, the filter is the base Object class.
    return ::Object::kClassID;
}

Object* AssetBundle_CUSTOM_LoadAsset_Internal(AssetBundle* self, zembla::String* name, zembla::Object* type)
{
    ::AssetBundle* bundle = ScriptingSelfUnwrap<::AssetBundle>(FromManagedObject(self));
    ::Object* found = bundle->FindAsset(ScriptingStringToCpp(name).c_str(), ClassIDOfType(type));
    return reinterpret_cast<Object*>(ScriptingWrapperFor(found));
}

zembla::ArrayBase* AssetBundle_CUSTOM_LoadAssetWithSubAssets_Internal(AssetBundle* self, zembla::String* name,
                                                                      zembla::Object* type)
{
    ::AssetBundle* bundle = ScriptingSelfUnwrap<::AssetBundle>(FromManagedObject(self));
    std::vector<::Object*> found;
    // The name and class filter are the same as in the single look-up above, but the matches are
    // collected into the vector.
    bundle->FindAllAssets(ScriptingStringToCpp(name).c_str(), ClassIDOfType(type), found);
    std::vector<ScriptingObjectPtr> wrappers;
    wrappers.reserve(found.size());
    for (::Object* object : found)
        wrappers.push_back(ScriptingWrapperFor(object));
    // The element type is the engine's Object class whatever type was asked for, so the managed
    // caller can't take the array for one of the requested type.
    return NewScriptingArrayOfObjects(wrappers.data(), static_cast<int32_t>(wrappers.size()),
                                      GetCommonScriptingClasses().engineObject);
}
// The bundle load behind a request; null for a request without one.
AssetBundleLoadFromAsyncOperation* BundleLoad(AssetBundleCreateRequest* self)
{
    // A null request and one with an empty native handle are treated alike, so callers test only
    // the result.
    if (self == nullptr || self->m_Ptr == nullptr)
        return nullptr;
    // The handle is read back as an AsyncOperation first, so it must have been stored as one. The
    // dynamic cast then gives null for any other kind of operation.
    return dynamic_cast<AssetBundleLoadFromAsyncOperation*>(static_cast<::AsyncOperation*>(self->m_Ptr));
}

Object* AssetBundleCreateRequest_CUSTOM_get_assetBundle(AssetBundleCreateRequest* self)
{
    AssetBundleLoadFromAsyncOperation* load = BundleLoad(self);
    if (load == nullptr)
        return nullptr;
    // The load names its bundle by instance ID, so every read of the property resolves it afresh.
    // ID 0 stands for no bundle and skips the look-up.
    const int32_t bundle = load->GetBundleInstanceID();
    return reinterpret_cast<Object*>(
        ScriptingWrapperFor(bundle != 0 ? DereferenceInstanceID(bundle) : nullptr));
}

void AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks(AssetBundleCreateRequest* self)
{
    // A request without a bundle load is passed over silently.
    if (AssetBundleLoadFromAsyncOperation* load = BundleLoad(self))
        load->SetCompatibilityChecks(false);
}
} // namespace

void RegisterAssetBundleBindings()
{
    // Each registration ties the full managed method name to its native function; the text has to
    // match the managed declaration exactly.
    RegisterNativeBinding<AssetBundleCreateRequest_get_assetBundle>(
        "OrvexEngine.AssetBundleCreateRequest::get_assetBundle",
        &AssetBundleCreateRequest_CUSTOM_get_assetBundle);
    RegisterNativeBinding<AssetBundleCreateRequest_DisableCompatibilityChecks>(
        "OrvexEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
        &AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks);
    RegisterNativeBinding<AssetBundle_LoadAsset_Internal>("OrvexEngine.AssetBundle::LoadAsset_Internal",
                                                          &AssetBundle_CUSTOM_LoadAsset_Internal);
    RegisterNativeBinding<AssetBundle_LoadAssetWithSubAssets_Internal>(
        "OrvexEngine.AssetBundle::LoadAssetWithSubAssets_Internal",
        &AssetBundle_CUSTOM_LoadAssetWithSubAssets_Internal);
}

ORVEX_NATIVE_BINDING_UNIT(AssetBundleBindings);
} // namespace OrvexEngine
