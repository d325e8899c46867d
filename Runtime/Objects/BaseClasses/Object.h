#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Memory/MemoryLabel.h"
#include "Runtime/Objects/BaseClasses/ScriptingObjectBridge.h"

// The transfer kinds every class serializes through; they come with the
// serialization layer. The object model only names them in its virtual slots.
class StreamWrite;
class StreamRead;
class PPtrRemap;
class TypeTreeBuild;
class SwappedStreamRead;
class ConvertingRead;

// Inside a class whose serialized form is one member template run by the six
// transfer slots; the definitions come with ORVEX_IMPLEMENT_OBJECT_TRANSFERS
// (Runtime/Serialize/TransferInstantiation.h).
#define ORVEX_DECLARE_OBJECT_TRANSFERS                                                                       \
    template <class TransferFunction> void Transfer(TransferFunction& transfer);                             \
    void TransferWrite(StreamWrite& transfer) override;                                                      \
    void TransferRead(StreamRead& transfer) override;                                                        \
    void TransferRemap(PPtrRemap& transfer) override;                                                        \
    void TransferTypeTree(TypeTreeBuild& transfer) override;                                                 \
    void TransferSwappedRead(SwappedStreamRead& transfer) override;                                          \
    void TransferConvertingRead(ConvertingRead& transfer) override

// How an object produced through the class registry enters the instance-ID map.
enum CreationMode : int32_t
{
    kCreationModeRegister = 0,      // entered under the map mutex
    kCreationModeProduceOnly = 1,   // the persistent manager registers it later
    kCreationModeRegisterNoLock = 2 // the caller already holds the map mutex
};

// Kinds sent to an object's event list.
enum ObjectEventKind
{
    kObjectEventBecameVisible = 0,
    kObjectEventBecameInvisible = 1,
    kObjectEventWillDestroy = 2,
    kObjectEventAnimator = 3,
};

class Object;
typedef void ObjectEventCallback(void* userData, Object* sender, int eventKind);

struct EventCallbackEntry
{
    void* userData;
    EventCallbackEntry* next;
    ObjectEventCallback* callback;
};
static_assert(sizeof(EventCallbackEntry) == 24, "event entries fill the pool's 24-byte blocks");

// Flags word layout.
enum ObjectFlagBits : uint32_t
{
    kObjectMemoryLabelMask = 0x00000FFFu,
    kObjectUnusedBitsMask = 0x00003000u,
    kObjectHideFlagsShift = 14,
    kObjectHideFlagsMask = 0x3Fu << kObjectHideFlagsShift,
    kObjectPersistentBit = 1u << 20,
    kObjectClassIDShift = 21,
    kObjectClassIDMask = 0x7FFu << kObjectClassIDShift,
};

// The base of every engine object that can be saved, loaded, referenced or
// seen by scripts. Objects are produced through the class registry
// (ProduceObject) and deleted through the functions below, never with
// new/delete by callers.
//
// Threading: objects are created, found and deleted on the main thread; the
// loading thread registers objects through the persistent manager; every
// change of the instance-ID map happens under its mutex (LockInstanceIDMap).
class Object
{
public:
    static constexpr int kClassID = 0;

    Object(MemoryLabel label, CreationMode mode);
    virtual ~Object();

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Last call before the object is destroyed, after it left the instance-ID map.
    virtual void CleanupBeforeDestroy() {}
    virtual void AwakeAfterLoad(int /*awakeMode*/) {}
    virtual void AfterReadFromFile() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void SmartReset() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* /*name*/) {}
    // True for the classes the engine treats specially as a whole (textures,
    // meshes, asset bundles and a few managers).
    virtual bool HasSpecialClassProperty() const { return false; }
    virtual void SetHideFlags(int flags);
    virtual int64_t GetRuntimeMemorySize() const { return 0; }
    virtual int GetClassID() const { return kClassID; }
    virtual void SetCachedScriptingObject(ScriptingObjectPtr object);
    virtual bool IsScriptComponent() const { return false; }
    // One entry per transfer kind; the Object part of every transfer has no fields.
    virtual void TransferWrite(StreamWrite& /*transfer*/) {}
    virtual void TransferRead(StreamRead& /*transfer*/) {}
    virtual void TransferRemap(PPtrRemap& /*transfer*/) {}
    virtual void TransferTypeTree(TypeTreeBuild& /*transfer*/) {}
    virtual void TransferSwappedRead(SwappedStreamRead& /*transfer*/) {}
    virtual void TransferConvertingRead(ConvertingRead& /*transfer*/) {}
    virtual void VirtualHook() {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }

    uint32_t GetFlagsWord() const { return m_ObjectFlags; }
    MemoryLabel GetMemoryLabel() const
    {
        return static_cast<MemoryLabel>(m_ObjectFlags & kObjectMemoryLabelMask);
    }
    int GetHideFlags() const
    {
        return static_cast<int>((m_ObjectFlags & kObjectHideFlagsMask) >> kObjectHideFlagsShift);
    }
    bool IsPersistent() const { return (m_ObjectFlags & kObjectPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);
    // The class ID stored at registration (0 before).
    int GetCachedClassID() const
    {
        return static_cast<int>((m_ObjectFlags & kObjectClassIDMask) >> kObjectClassIDShift);
    }
    void SetCachedClassID(int classID);

    ScriptingObjectPtr GetCachedScriptingObject() const { return m_ScriptingObject; }
    uint32_t GetScriptingGCHandle() const { return m_GCHandle; }

    // Event list (entries come from the "EventManager" pool).
    void AddEventCallback(ObjectEventCallback* callback, void* userData);
    void RemoveEventCallback(ObjectEventCallback* callback, void* userData);
    bool HasEventCallback(ObjectEventCallback* callback, void* userData) const;
    void InvokeEventCallbacks(int eventKind);

    // Class registration of the root class (base -1, abstract, no factory).
    static void RegisterClass();

private:
    friend void PrepareObjectForDelete(Object* object);

    void ReleaseEventList();

    int32_t m_InstanceID;
    // The flags word: memory label, hide flags, persistent bit, class ID.
    uint32_t m_ObjectFlags;
    EventCallbackEntry* m_EventList;
    uint32_t m_GCHandle;
    ScriptingObjectPtr m_ScriptingObject;
};

// Runtime instance IDs: even negatives counting down from -12.
Object* AllocateInstanceID(Object* object);
void RegisterObjectNoLock(Object* object);
void RegisterObjectLocked(Object* object);
int32_t NextInstanceIDNoLock();
void SkipLowRuntimeInstanceIDs();
// For tests and the persistent manager's bookkeeping.
int32_t GetRuntimeInstanceIDCounter();

void LockInstanceIDMap();
void UnlockInstanceIDMap();

// Lookups. Safe from any thread (see InstanceIDMap.h).
Object* LoadObjectByInstanceID(int32_t instanceID);
Object* DereferenceInstanceID(int32_t instanceID);
enum InstanceIDToObjectFlags
{
    kInstanceIDToObjectThreadSafe = 1,
};
Object* InstanceIDToObject(int32_t instanceID, int flags);
bool IsInstanceIDAvailable(int32_t instanceID);
Object* ResolveReadInstanceID(int32_t instanceID, bool threaded);
int32_t FileIDAndPathIDToInstanceID(int32_t fileID, int64_t pathID);
void InstanceIDToFileIDAndPathID(int32_t instanceID, int32_t& fileID, int64_t& pathID);

// Deletion.
void DestroyAndFreeObject(Object* object);
void DeleteObjectLocked(Object* object);
void UnloadObjectByInstanceID(int32_t instanceID);
void PrepareObjectForDelete(Object* object);
void DeleteObjectInternal(Object* object);
void DestructAndFreeObject(Object* object);
void SetImmediateDestroyForbidden(bool forbidden);
bool IsImmediateDestroyForbidden();

// Each channel clamped to [0, 1] and converted as channel * 255 + 0.5, truncated.
ColorRGBA32 ConvertColorToRGBA32(float r, float g, float b, float a);
