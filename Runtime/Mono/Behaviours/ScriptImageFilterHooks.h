#pragma once

// How a script component with an image callback ("OnRenderImage") joins and
// leaves the image filters of the camera on its game object. The camera
// library, which stands above this one, installs the two operations when its
// class is initialized; until then scripts' image callbacks are not called.
// Main thread only.

class MonoBehaviour;

struct ScriptImageFilterHooks
{
    void (*addImageFilter)(MonoBehaviour& behaviour) = nullptr;
    void (*removeImageFilter)(MonoBehaviour& behaviour) = nullptr;
};

ScriptImageFilterHooks& GetScriptImageFilterHooks();
