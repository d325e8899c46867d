#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseClasses/Object.h"

// Every class ID in the system is below this; the derivation bitset is square in it.
constexpr int kClassIDCount = 327;

typedef Object* (*ClassFactory)(MemoryLabel label, CreationMode mode);
typedef void (*ClassCallback)();

struct ClassInfo
{
    ClassInfo* base;
    ClassFactory factory;
    int32_t classID;
    const char* name;
    int32_t instanceSize;
    bool isAbstract;
};

// Start-up and shutdown callbacks per class ID, filled by the class registration
// list; the register-class callback registers the class (its base first).
void RegisterClassCallbacks(int classID, ClassCallback registerClass, ClassCallback init,
                            ClassCallback postInit, ClassCallback cleanup);
// The list of the native classes' callbacks.
void InitNativeClassRegistrations();

void RegisterObjectClass(int classID, int baseClassID, const char* name, int instanceSize,
                         ClassFactory factory, bool isAbstract);
// For register-class callbacks: registers the base class through its own
// register-class callback when it is not registered yet.
void RegisterBaseClassIfNeeded(int baseClassID);

void InitializeClassRegistry();
void RunClassInitCallbacks();
void RunClassPostInitCallbacks();
// Frees the callbacks table afterwards.
void RunClassCleanupCallbacks();

const ClassInfo* FindClassInfo(int classID);
bool IsDerivedFrom(int derivedClassID, int baseClassID);
void FindAllDerivedClassIDs(int baseClassID, dynamic_array<int32_t>& classIDs, bool skipAbstract);
const char* ClassIDToName(int classID);
const char* GetObjectClassName(const Object* object);
int StringToClassID(const char* name);
int GetBaseClassID(int classID);
bool IsClassRegistered(int classID);

Object* ProduceObject(int classID, int32_t instanceID, MemoryLabel label, CreationMode mode);

// Objects of the map whose class derives from classID, in bucket order or
// sorted by instance ID.
void FindObjectsOfClassID(int classID, dynamic_array<Object*>& objects, bool sort);
void FindObjectIDsOfClassID(int classID, dynamic_array<int32_t>& instanceIDs, bool sort);
// Sets to null every listed entry the map holds; the caller holds the map mutex.
void ClearLoadedInstanceIDs(const int32_t* instanceIDs, int count);

// The Object unit's start-up and cleanup create and destroy these.
void CreateClassRegistryContainers();
void DestroyClassRegistryContainers();

// Factory of a concrete class T: allocation with alignment 16 under the label,
// then T's constructor with (label, mode).
template <class T> Object* ProduceObjectOfClass(MemoryLabel label, CreationMode mode)
{
    void* memory = MemoryManagerAllocate(sizeof(T), 16, label, kAllocateOptionNone, __FILE__, __LINE__);
    return new (memory) T(label, mode);
}
