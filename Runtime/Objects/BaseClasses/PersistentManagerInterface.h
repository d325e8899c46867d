#pragma once

#include <cstdint>

class Object;

// What the object model asks of the persistent manager (objects that live in
// serialized files). The serialization layer's PersistentManager implements it
// and installs itself here while it exists (CreatePersistentManager); before
// that nothing can be loaded from disk: lookups of file-backed IDs yield null
// and the global managers cannot be loaded.
//
// Lock order: an implementation takes its own locks before the instance-ID
// map mutex, never the other way round.
class IPersistentManager
{
public:
    virtual ~IPersistentManager() = default;

    // Loads (or integrates an already read) object; positive IDs only.
    virtual Object* LoadObject(int32_t instanceID) = 0;
    virtual Object* LoadObjectThreaded(int32_t instanceID) = 0;
    virtual Object* FindObjectBeingIntegrated(int32_t instanceID) = 0;
    virtual bool IsObjectAvailable(int32_t instanceID) = 0;
    // Mode 1 also remembers the object's local ID as removed from its file.
    virtual void UnbindObjectFromFile(int32_t instanceID, int mode) = 0;
    virtual int32_t FileIDAndPathIDToInstanceID(int32_t fileID, int64_t pathID) = 0;
    virtual void InstanceIDToFileIDAndPathID(int32_t instanceID, int32_t& fileID, int64_t& pathID) = 0;
    virtual int32_t InstanceIDFromPathAndLocalID(const char* path, int64_t localIdentifier) = 0;
    virtual void LoadObjectListThreaded(const int32_t* instanceIDs, int count) = 0;
    // 0 on success.
    virtual int LoadFileCompletely(const char* path) = 0;
    // Raises the file-backed ID counter to 10000, then SkipLowRuntimeInstanceIDs.
    virtual void ReserveLowInstanceIDs() = 0;
};

// Null while no persistent manager exists.
IPersistentManager* GetPersistentManagerInterface();
void SetPersistentManagerInterface(IPersistentManager* manager);
