// Native side of the scripts' scene loads (SceneManagement.SceneManager) and
// resource loads (Resources, TextAsset).

#include <cstring>

#include "Runtime/Files/ResourceManager/ResourceManager.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingComponentSearch.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Mono/Scripts/TextAsset.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"
#include "managed/OrvexEngine/EngineObjectBindingSignatures.h"
#include "managed/OrvexEngine/Resources.h"
#include "managed/OrvexEngine/SceneManager.h"

namespace OrvexEngine
{
namespace
{
// A null result means that no load was started: either no scene manager exists or no scene was
// found for the name and index. Otherwise the native operation goes back to the script inside a
// managed handle.
AsyncOperation* SceneManager_CUSTOM_LoadSceneAsyncNameIndexInternal(zembla::String* sceneName,
                                                                    int32_t sceneBuildIndex, bool isAdditive,
                                                                    bool mustCompleteNextFrame)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    if (scenes == nullptr)
        return nullptr;
    const EngineString name = ScriptingStringToCpp(sceneName);
    SceneLoadInfo info;
    if (!GetSceneLoadInfo(name.c_str(), sceneBuildIndex, info))
        return nullptr;
    RuntimeScene* scene = nullptr;
    LoadSceneOperation* operation = scenes->LoadSceneAsync(
        info.path.c_str(), info.levelPath.c_str(), info.assetPath.c_str(), RuntimeScene::Identifier{},
        info.buildIndex, isAdditive ? kSceneLoadAdditive : kSceneLoadSingle, mustCompleteNextFrame, &scene);
    // The requested name is put on the scene only when the build index is -1. With an index of 2,
    // say, the name argument is not applied. The scene pointer stays null unless LoadSceneAsync
    // fills it in.
    if (sceneBuildIndex == -1 && scene != nullptr)
        scene->SetName(name.c_str());
    // The handle owns the reference the scene manager handed out; its
    // finalizer releases it.
    zembla::Ref<AsyncOperation> handle = zembla::New<AsyncOperation>();
    handle->m_Ptr = operation;
    return handle.Get();
}

namespace
{
// Makes two passes over the entries filed under one path. The first looks for an object whose own
// script class fits, the second for a fitting component on a game object, so a matching asset wins
// even when a game object stands before it in the range.
Object* FindLoadedResource(zembla::String* path, zembla::Object* type)
{
    // The type is null-checked first, even when there is no resource manager to search.
    ScriptingClassPtr klass = ScriptingClassFromSystemType(FromManagedObject(ScriptingNullCheck(type)));
    const ResourceManager* resources = GetResourceManager();
    if (resources == nullptr || klass == nullptr)
        return nullptr;
    EngineString key = ScriptingStringToCpp(path);
    // Only the local copy is changed, so the script's string stays as it was: "icons\sword" and
    // "icons/sword" both look up "icons/sword". Upper and lower case are left alone here.
    for (char& c : key)
    {
        if (c == '\\')
            c = '/';
    }
    const ResourceManager::Range range = resources->FindResourcesByPath(key.c_str());
    for (ResourceManager::Iterator it = range.first; it != range.second; ++it)
    {
        ::Object* object = it->second;
        // An entry may give no object; it is passed over and the search goes on.
        if (object == nullptr)
            continue;
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(object);
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            return reinterpret_cast<Object*>(wrapper);
    }
    // Reached only when no entry matched by its own class.
    for (ResourceManager::Iterator it = range.first; it != range.second; ++it)
    {
        // A dynamic_cast of null gives null, so an entry without an object is skipped here
        // together with those that are not game objects.
        auto* gameObject = dynamic_cast<::GameObject*>(static_cast<::Object*>(it->second));
        if (gameObject == nullptr)
            continue;
        // The component itself is returned, not its game object, so a script can load a prefab
        // directly by the type of one of its components.
        if (ScriptingObjectPtr component =
                ScriptingGetComponentFastPath(*gameObject, FromManagedObject(type)))
            return reinterpret_cast<Object*>(component);
    }
    return nullptr;
}
} // namespace

// The search is done before the wait, and the wait takes place even when the search found nothing.
Object* Resources_CUSTOM_Load(zembla::String* path, zembla::Object* type)
{
    Object* result = FindLoadedResource(path, type);
    // Procedural materials the load brought in finish generating first.
    if (SubstanceSystem* substances = GetSubstanceSystem())
        substances->WaitForAll();
    return result;
}

// Only assets (objects of a file) are unloaded; they load again from their
// file when referenced. Scene objects and objects made at run time have no
// file to come back from and are left alone.
void Resources_CUSTOM_UnloadAsset(Object* asset)
{
    if (asset == nullptr)
        return;
    ::Object* native = ScriptingObjectGetCachedPtr(FromManagedObject(asset));
    // The null test must stand first because the others use the pointer. Game objects and
    // components are refused even when they belong to a file, as the parts of a prefab do.
    if (native == nullptr || !native->IsPersistent() || dynamic_cast<::GameObject*>(native) != nullptr ||
        dynamic_cast<::Component*>(native) != nullptr)
        return;
    UnloadObjectByInstanceID(native->GetInstanceID());
}

// A root game object, or a component's root game object, is kept across
// single scene loads; the scene manager warns about anything else.
void Object_CUSTOM_DontDestroyOnLoad(Object* object)
{
    ::Object* native = object != nullptr ? ScriptingObjectGetCachedPtr(FromManagedObject(object)) : nullptr;
    // Two cases end here: a null argument, and a wrapper that no longer has a native object. The
    // raise must not return, since the pointer is dereferenced below.
    if (native == nullptr)
        zembla::RaiseNullReferenceException();
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager())
        scenes->DontDestroyOnLoad(*native);
}

// For the five bytes 'a', 'b', 0, 'c', 'd' this gives the text "ab", while get_bytes gives all
// five.
zembla::String* TextAsset_CUSTOM_get_text(TextAsset* self)
{
    const EngineString& script = ScriptingSelfUnwrap<::TextAsset>(FromManagedObject(self))->GetScript();
    // Zero-terminated: the text ends at the first zero byte.
    return ScriptingStringNewWithLength(script.data(), std::strlen(script.c_str()));
}

zembla::Array<uint8_t>* TextAsset_CUSTOM_get_bytes(TextAsset* self)
{
    const EngineString& script = ScriptingSelfUnwrap<::TextAsset>(FromManagedObject(self))->GetScript();
    zembla::Ref<zembla::Array<uint8_t>> bytes =
        zembla::Array<uint8_t>::New(static_cast<int32_t>(script.size()));
    // An empty asset gives an array of length zero, and the copy is skipped.
    if (!script.empty())
        std::memcpy(bytes->Data(), script.data(), script.size());
    return bytes.Get();
}
} // namespace

// Each entry joins a signature type, the managed method's full name and the native function, and
// the three must agree. The functions have internal linkage, so a new binding in this unit has to
// be entered here.
void RegisterSceneAndResourceBindings()
{
    RegisterNativeBinding<SceneManagement::SceneManager_LoadSceneAsyncNameIndexInternal>(
        "OrvexEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal",
        &SceneManager_CUSTOM_LoadSceneAsyncNameIndexInternal);
    RegisterNativeBinding<Resources_Load>("OrvexEngine.Resources::Load", &Resources_CUSTOM_Load);
    RegisterNativeBinding<Resources_UnloadAsset>("OrvexEngine.Resources::UnloadAsset",
                                                 &Resources_CUSTOM_UnloadAsset);
    RegisterNativeBinding<Object_DontDestroyOnLoad>("OrvexEngine.Object::DontDestroyOnLoad",
                                                    &Object_CUSTOM_DontDestroyOnLoad);
    RegisterNativeBinding<TextAsset_get_text>("OrvexEngine.TextAsset::get_text", &TextAsset_CUSTOM_get_text);
    RegisterNativeBinding<TextAsset_get_bytes>("OrvexEngine.TextAsset::get_bytes",
                                               &TextAsset_CUSTOM_get_bytes);
}

ORVEX_NATIVE_BINDING_UNIT(SceneAndResourceBindings);
} // namespace OrvexEngine
