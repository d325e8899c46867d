#pragma once

// The canvas UI module's cache of managed methods, kept by the scripting
// bridge: built on first use and again after the scripting manager unloads
// its assemblies. The will-render method is required and logs when missing.
// The canvas bindings install it as the canvas module's will-render method.
//
// Main thread only.

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

struct UIScriptingClasses
{
    ScriptingMethodHandle sendWillRenderCanvases = nullptr;
};

const UIScriptingClasses& GetUIScriptingClasses();
