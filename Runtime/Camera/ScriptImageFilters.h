#pragma once

// Script components' image callbacks as camera image filters: an enabled
// script with "OnRenderImage" on a camera's game object joins that camera's
// filters in component order (after the opaque geometry when the callback
// carries ImageEffectOpaque, turning HDR to LDR when it carries
// ImageEffectTransformsToLDR) and leaves them when it is disabled or
// destroyed. The stage calls the callback with the managed wrappers of the
// source and destination. Main thread only.

class Camera;
class MonoBehaviour;
class Object;
class RenderTexture;

// The filter function of every script component.
void RenderScriptImageFilter(Object* component, RenderTexture* source, RenderTexture* destination);

void AddScriptImageFilter(MonoBehaviour& behaviour);
void RemoveScriptImageFilter(MonoBehaviour& behaviour);
// Adds the image callbacks of the enabled scripts already on the camera's
// game object: a script enabled before its camera was added there joins the
// camera's filters when the camera comes into play.
void AddScriptImageFiltersOnGameObject(Camera& camera);

// Sets and clears the scripting bridge's hooks (the camera class's start-up
// and clean-up).
void InstallScriptImageFilterHooks();
void RemoveScriptImageFilterHooks();
