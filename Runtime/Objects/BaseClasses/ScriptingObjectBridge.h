#pragma once

#include <cstdint>

class Object;

// A managed engine object as the object model sees it: an opaque handle whose
// contents belong to the scripting bridge.
class ScriptingObject;
using ScriptingObjectPtr = ScriptingObject*;

// The few managed-runtime operations the object model needs to keep an
// object and its managed twin consistent. The scripting bridge installs its
// implementation when it starts; until then no managed twins can exist and the
// object model runs without one.
class IScriptingObjectBridge
{
public:
    virtual ~IScriptingObjectBridge() = default;
    virtual uint32_t GCHandleNewPinned(ScriptingObjectPtr object) = 0;
    virtual void GCHandleFree(uint32_t handle) = 0;
    virtual void SetInstanceID(ScriptingObjectPtr object, int32_t instanceID) = 0;
    virtual void SetCachedPtr(ScriptingObjectPtr object, Object* native) = 0;
};

// Null while no scripting bridge is installed.
IScriptingObjectBridge* GetScriptingObjectBridge();
void SetScriptingObjectBridge(IScriptingObjectBridge* bridge);
