#pragma once

// Component search by managed type and messages by method name to the
// scripts of a game object, of its parents or of its whole subtree. The
// component bindings fill a search request on their stack and call here;
// plugins' text messages reach scripts through SendMessageToGameObject.
//
// Search kinds, chosen from the searched class: an engine class (one with a
// class ID) matches components whose class derives from that ID, without a
// managed call per component; a script class matches script components whose
// script class is or derives from it; an interface tests each component's
// managed class. Anything else (a value type, say) finds nothing.
//
// Main thread only.

#include <cstdint>

#include "Platform/Zembla/corlib/CoreClasses.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"

class MonoScript;

enum ComponentSearchDirection : int32_t
{
    kComponentSearchDownwards = 0,
    kComponentSearchUpwards = 1,
};

struct ComponentSearchRequest
{
    GameObject* gameObject = nullptr;
    // The managed System.Type searched for; must not be null.
    ScriptingObjectPtr type = nullptr;
    // A managed generic list to fill, or null for an array result.
    ScriptingObjectPtr resultList = nullptr;
    uint8_t recursive = 0;
    uint8_t single = 0;
    uint8_t includeInactive = 0;
    int32_t direction = kComponentSearchDownwards;
    // 1: the result array's element class is the searched class, else Component.
    uint8_t generic = 0;
};

// single: the first match's wrapper or null. Otherwise, without a list, a new
// array of all matches; with a list, the list filled (its item array kept
// when long enough, the surplus nulled) and null returned. A null type raises
// ArgumentException "Type cannot be null.".
ScriptingObjectPtr ScriptingGetComponentsOfType(const ComponentSearchRequest& request);
// The first component of the type on the game object, or null. An engine
// class is looked up here, inlined into the binding; anything else (and a
// null type) goes to ScriptingGetComponentFastPathSearch.
inline ScriptingObjectPtr ScriptingGetComponentFastPath(GameObject& gameObject, ScriptingObjectPtr type);
// The same search for a managed class (not null), as a generic call site
// gives it: the class's native class ID when it has one, else the search by
// its type object.
inline ScriptingObjectPtr ScriptingGetComponentFastPathForClass(GameObject& gameObject,
                                                                ScriptingClassPtr klass);
// The fast path's way for a type without a native class ID, or null.
ScriptingObjectPtr ScriptingGetComponentFastPathSearch(GameObject& gameObject, ScriptingObjectPtr type);
// The first component whose native class, or script class, has that name.
ScriptingObjectPtr GetComponentByName(GameObject& gameObject, const char* name);
// For a class other than MonoBehaviour, the first component derived from it;
// for MonoBehaviour, the first behaviour with a managed object whose script
// class is the script's class or derives from it (null without a script or
// script class).
Component* FindComponentByClassOrScript(GameObject& gameObject, int classID, const MonoScript* script);

// Each calls the named method, with the optional argument, on every script of
// the game object(s) that has it, and returns whether any had it. A receiver
// that destroys the game object ends the message at once (true).
bool SendMessageToGameObject(GameObject& gameObject, const char* methodName,
                             ScriptingObjectPtr argument = nullptr);
bool SendMessageToGameObject(GameObject& gameObject, const EngineString& methodName,
                             ScriptingObjectPtr argument = nullptr);
bool SendMessageUpwardsFromGameObject(GameObject& gameObject, const char* methodName,
                                      ScriptingObjectPtr argument = nullptr);
bool SendMessageUpwardsFromGameObject(GameObject& gameObject, const EngineString& methodName,
                                      ScriptingObjectPtr argument = nullptr);
// The children are listed by instance ID before the walk, so receivers may
// destroy or re-parent them.
bool BroadcastMessageToHierarchy(GameObject& gameObject, const char* methodName,
                                 ScriptingObjectPtr argument = nullptr);
bool BroadcastMessageToHierarchy(GameObject& gameObject, const EngineString& methodName,
                                 ScriptingObjectPtr argument = nullptr);

// ---- inline definitions ----------------------------------------------------
inline ScriptingObjectPtr ScriptingGetComponentFastPath(GameObject& gameObject, ScriptingObjectPtr type)
{
    ScriptingClassPtr klass = zembla::ClassFromSystemType(ToManagedObject(type));
    const int32_t classID = klass != nullptr ? GetScriptingManager().ScriptingClassToClassID(klass) : -1;
    if (classID == -1) [[unlikely]]
        return ScriptingGetComponentFastPathSearch(gameObject, type);
    return ScriptingWrapperFor(gameObject.FindComponentDerivedFrom(classID));
}

inline ScriptingObjectPtr ScriptingGetComponentFastPathForClass(GameObject& gameObject,
                                                                ScriptingClassPtr klass)
{
    const int32_t classID = GetScriptingManager().ScriptingClassToClassID(klass);
    if (classID == -1) [[unlikely]]
        return ScriptingGetComponentFastPathSearch(gameObject,
                                                   FromManagedObject(zembla::GetSystemType(klass)));
    return ScriptingWrapperFor(gameObject.FindComponentDerivedFrom(classID));
}
