#pragma once

// Managed wrappers of native objects and the object-level services the
// Object, ScriptableObject and Resources bindings forward to: destroying
// objects, creating script-only objects, finding objects of a managed type,
// keeping a managed object alive behind a GC handle, and attaching foreign
// threads to the managed runtime.
//
// Threading: wrappers may be made on any attached thread; the wrapper mutex
// makes linking a wrapper to its object atomic. The thread-attach table has a
// mutex of its own. Everything else runs on the main thread.

#include <cstdint>

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

class Object;

ScriptingObjectPtr InstanceIDToScriptingWrapper(int32_t instanceID);
// The managed object of an instance ID while scripts are read; transfer flag
// 0x800000 takes the object from the map or the loading thread's read.
ScriptingObjectPtr InstanceIDToScriptingObject(int32_t instanceID, uint32_t transferFlags);

void DestroyObjectDelayedChecked(int32_t instanceID, float delay);
void DestroyObjectImmediateUnchecked(Object* object, bool allowAssets);
void UnloadAssetNow(Object* object);

ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemType, bool awake);
ScriptingObjectPtr CreateScriptableObjectByName(const char* className);
void AdoptScriptableObjectCreatedWithNew(ScriptingObjectPtr object);

// Modes: 0 all objects, assets included; 1 scene objects only; 2 every object, hidden ones included.
ScriptingArrayPtr FindObjectsOfTypeWithMode(ScriptingObjectPtr systemType, int32_t mode);
ScriptingArrayPtr NewScriptingArrayOfObjects(ScriptingObjectPtr* objects, int32_t count,
                                             ScriptingClassPtr elementClass);

ScriptingObjectPtr GetOrCreateManagedObjectInHandle(ScriptingGCHandle* slot, ScriptingClassPtr klass);

// At most four foreign threads at a time; a thread attached twice needs two detaches.
ScriptingThreadPtr ScriptingAttachCurrentThread(ScriptingDomainPtr domain);
bool ScriptingDetachCurrentThread();
