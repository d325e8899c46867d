#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"

class Component;
class GameObject;
class Object;
struct MessageData;
struct MessageIdentifier;

// Adding and removing components, checked destruction, creation of game
// objects with components, and small game-object services. Main thread only.
//
// Refusals to add or remove components are returned as text in an optional
// caller-owned string (null: the caller wants only the result); refusals to
// destroy are logged as errors with the instance ID of the object concerned.

enum DestroyObjectOptions
{
    kDestroyObjectForced = 1, // skip the removal-dependency check of components
};

// One class visited while planning an add: a native class, or the script
// behaviour class (114) with the managed class of its script.
struct AddComponentEntry
{
    int32_t classID;
    void* scriptClass;
};
typedef dynamic_array<AddComponentEntry> AddComponentList;
// The plan of one add: every class visited while planning, in visiting order,
// and the classes to create, each after the classes it requires.
struct AddComponentPlan
{
    AddComponentList pending = AddComponentList(kMemTempAlloc);
    AddComponentList add = AddComponentList(kMemTempAlloc);
};

// Plans adding classID (with the script class for a script behaviour, else
// null) to the game object: appends to `addList` the classes to create, each
// after the classes it requires. `pending` holds every class visited while
// planning. False with the reason in `error` on a refusal; a script behaviour
// is refused when its script asset is not a usable behaviour script.
bool CheckAddComponent(GameObject& gameObject, int classID, void* scriptClass, AddComponentList& addList,
                       AddComponentList& pending, EngineString* error);

// Creates the requested component and the components it requires; returns the
// requested component or null.
Component* AddComponent(GameObject& gameObject, int classID, EngineString* error);
Component* AddComponent(GameObject& gameObject, int classID, void* scriptClass, EngineString* error);
// A leading "OrvexEngine." is skipped. A name that is no engine class may
// name a script.
Component* AddComponentByName(GameObject& gameObject, const char* className, EngineString* error);
// Adds each name (the list ends with null); every failure is logged and the
// next name is still added.
void AddComponentsByName(GameObject& gameObject, const char* firstName, ...);
void AddComponentsByNameList(GameObject& gameObject, const char* const* names, int count);

GameObject& CreateGameObject(const char* name, const char* firstComponent, ...);
GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags,
                                          const char* firstComponent, ...);
// "New Game Object" when the name is null; the only component is a Transform.
GameObject& CreateGameObjectWithName(const char* name);

// Whether the user-authorization dialog is asked for, and the instance ID of
// its game object (0 when none). Main thread only.
struct UserAuthorizationDialogState
{
    bool requested = false;
    int32_t instanceID = 0;
};
// Asked for: the dialog's game object (unnamed, a Transform and the
// "UserAuthorizationDialog" script, hide flags 1) is made when it does not
// exist, and its script component is returned. Not asked for: an existing
// dialog object is destroyed at once; null is returned.
Component* UpdateUserAuthorizationDialog(UserAuthorizationDialogState& state);

bool CanRemoveComponent(Component& component, EngineString* error);

// Checked immediate destruction: a game object takes its whole hierarchy
// with it; refusals are logged and leave the object alive.
void DestroyObjectImmediate(Object* object, int force);
void DestroyGameObjectHierarchy(GameObject& gameObject);

// Reset, SmartReset, then the after-load call with mode 0.
void ResetAndAwake(Object& object);

// "Name (OrvexEngine.Class)", or "null" for no object.
EngineString ObjectToString(const Object* object);

// The active tagged game objects with the tag, in active-list order.
void FindGameObjectsWithTag(uint16_t tag, dynamic_array<GameObject*>& gameObjects);

// Dispatches the message to every live game object that is active in hierarchy.
void BroadcastMessageToActiveGameObjects(const MessageIdentifier& message, MessageData& data);

// The first component of exactly the class on the game object or on the game
// object of its nearest ancestor transform that has one.
Component* FindComponentInParentsByExactClassID(const GameObject& gameObject, int classID);

// "A/B/C" for a game object or a component on C under B under the root A;
// empty for anything else.
EngineString GetSceneHierarchyPath(const Object* object);
// "Scene hierarchy path \"A/B/C\"", or empty when the path is.
EngineString FormatSceneHierarchyPath(const Object* object);
