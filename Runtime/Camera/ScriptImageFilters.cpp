/*
 * Connects script components that have a render-image method to the image filters of the camera on
 * their game object. Scripts join one at a time through the add hook, or all together when a
 * camera collects those already on its game object. Each becomes a filter whose function is
 * RenderScriptImageFilter, which calls the script with the source and destination textures. The
 * pair of component and function identifies a filter, so adding and removing must use the same
 * pair.
 */
#include "Runtime/Camera/ScriptImageFilters.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/ScriptImageFilterHooks.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/Scripting/MonoScriptCache.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
Camera* CameraOf(MonoBehaviour& behaviour)
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    // Finds one camera even if the game object has several, and null if it has none.
    return static_cast<Camera*>(gameObject->FindComponentDerivedFrom(Camera::kClassID));
}

bool HasMarker(ScriptingMethodPtr method, ScriptingClassPtr marker)
{
    // If the marker class was not found, the method counts as unmarked.
    return marker != nullptr && ScriptingMethodHasAttribute(method, marker);
}
} // namespace

void RenderScriptImageFilter(Object* component, RenderTexture* source, RenderTexture* destination)
{
    // The cast relies on AddScriptImageFilter, which registers this function only with a
    // MonoBehaviour as the component.
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(component);
    ScriptingMethodPtr method = behaviour.GetMethod(kRenderImageFilter);
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (method == nullptr || instance == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.contextInstanceID = behaviour.GetInstanceID();
    // The order of these two calls is the order of the script method's arguments: source, then
    // destination.
    invocation.AddObject(ScriptingWrapperFor(source));
    invocation.AddObject(ScriptingWrapperFor(destination));
    // A thrown exception is logged with the component as its context.
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void AddScriptImageFilter(MonoBehaviour& behaviour)
{
    Camera* camera = CameraOf(behaviour);
    ScriptingMethodPtr method = behaviour.GetMethod(kRenderImageFilter);
    if (camera == nullptr || method == nullptr)
        return;
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    ImageFilter filter;
    filter.component = &behaviour;
    filter.function = &RenderScriptImageFilter;
    // Both flags come from attributes on the script's method and are read once here, when the
    // filter is added.
    filter.transformsToLDR = HasMarker(method, classes.imageEffectTransformsToLDR);
    filter.afterOpaque = HasMarker(method, classes.imageEffectOpaque);
    filter.componentIndex = behaviour.GetGameObject().GetComponentIndex(&behaviour);
    // Enabling twice must not call the script twice a frame.
    camera->RemoveImageFilter(&behaviour, &RenderScriptImageFilter);
    camera->AddImageFilter(filter);
}

// Picks up scripts that were active before the camera could take their filters.
void AddScriptImageFiltersOnGameObject(Camera& camera)
{
    GameObject* gameObject = camera.GetGameObjectPtr();
    // Scripts join the first camera of their game object only.
    if (gameObject == nullptr || gameObject->FindComponentDerivedFrom(Camera::kClassID) != &camera)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component& component = gameObject->GetComponentAtIndex(i);
        // The class check makes the cast below valid, since the walk meets every kind of
        // component.
        if (!IsDerivedFrom(component.GetClassID(), MonoBehaviour::kClassID))
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
        // A script not yet added to its manager is passed over here; it can still join later
        // through the add hook.
        if (behaviour.IsAddedToManager() && behaviour.GetMethod(kRenderImageFilter) != nullptr)
            AddScriptImageFilter(behaviour);
    }
}

void RemoveScriptImageFilter(MonoBehaviour& behaviour)
{
    // Looks the camera up again through the game object; with no camera there is nothing to
    // remove.
    if (Camera* camera = CameraOf(behaviour))
        camera->RemoveImageFilter(&behaviour, &RenderScriptImageFilter);
}

void InstallScriptImageFilterHooks()
{
    ScriptImageFilterHooks& hooks = GetScriptImageFilterHooks();
    hooks.addImageFilter = &AddScriptImageFilter;
    hooks.removeImageFilter = &RemoveScriptImageFilter;
}

void RemoveScriptImageFilterHooks()
{
    ScriptImageFilterHooks& hooks = GetScriptImageFilterHooks();
    // Each hook is tested on its own, so one that was replaced meanwhile is kept.
    if (hooks.addImageFilter == &AddScriptImageFilter)
        hooks.addImageFilter = nullptr;
    if (hooks.removeImageFilter == &RemoveScriptImageFilter)
        hooks.removeImageFilter = nullptr;
}
