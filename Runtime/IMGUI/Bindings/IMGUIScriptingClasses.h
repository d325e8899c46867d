#pragma once

// The immediate-mode GUI module's cache of managed classes and methods, kept
// by the scripting bridge: built on first use and again after the scripting
// manager unloads its assemblies (its fill and clear are registered once).
// Every member is required: a missing one logs its lookup error and stays
// null. The GUI bindings install it as the module's cache.
//
// Main thread only.

#include "Runtime/IMGUI/IMGUIModule.h"

const IMGUIModuleClassCache& GetIMGUIScriptingClasses();
