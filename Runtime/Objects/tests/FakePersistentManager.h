/*
 * Provides an in-memory persistent manager that tests fill by hand and inspect afterwards.
 * Constructing it installs it as the global interface and destroying it resets that interface to
 * null, so two of them must not overlap in time. A path and local identifier are first turned into
 * an instance ID, and that ID then finds the object.
 */
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/BaseClasses/PersistentManagerInterface.h"

// Stands in for the persistent manager: files are maps from local identifier
// to an already made object; every request is recorded.
class FakePersistentManager : public IPersistentManager
{
public:
    FakePersistentManager() { SetPersistentManagerInterface(this); }
    ~FakePersistentManager() override { SetPersistentManagerInterface(nullptr); }

    // Registers an object without taking ownership. The ID lookup is the same one the tested code
    // uses, so this also adds an entry to requestedLocalIDs; a test that examines requests must
    // skip or clear those.
    void AddFileObject(const std::string& path, int64_t localIdentifier, Object* object)
    {
        const int32_t instanceID = InstanceIDFromPathAndLocalID(path.c_str(), localIdentifier);
        objects[instanceID] = object;
    }

    // Records the request even when no object is found and null is returned.
    Object* LoadObject(int32_t instanceID) override
    {
        loadRequests.push_back(instanceID);
        auto it = objects.find(instanceID);
        return it != objects.end() ? it->second : nullptr;
    }
    Object* LoadObjectThreaded(int32_t instanceID) override { return LoadObject(instanceID); }
    Object* FindObjectBeingIntegrated(int32_t) override { return nullptr; }
    bool IsObjectAvailable(int32_t instanceID) override { return objects.count(instanceID) != 0; }
    void UnbindObjectFromFile(int32_t instanceID, int mode) override
    {
        unbinds.emplace_back(instanceID, mode);
    }
    int32_t FileIDAndPathIDToInstanceID(int32_t, int64_t) override { return 0; }
    void InstanceIDToFileIDAndPathID(int32_t, int32_t&, int64_t&) override {}
    int32_t InstanceIDFromPathAndLocalID(const char* path, int64_t localIdentifier) override
    {
        requestedLocalIDs.emplace_back(path, localIdentifier);
        auto key = std::make_pair(std::string(path), localIdentifier);
        auto it = ids.find(key);
        if (it != ids.end())
            return it->second;
        // The first request for a pair assigns the next ID and remembers it, so asking again gives
        // the same one. IDs start at 2 and go up: 2, 3, 4.
        return ids[key] = nextFileInstanceID++;
    }
    void LoadObjectListThreaded(const int32_t*, int count) override { listLoads.push_back(count); }
    int LoadFileCompletely(const char* path) override
    {
        completeLoads.push_back(path);
        return loadFileResult;
    }
    void ReserveLowInstanceIDs() override
    {
        // Moves the counter up just once: from 2 it jumps to 10000, while a value already above
        // 9999 stays. IDs handed out earlier remain valid.
        if (nextFileInstanceID <= 9999)
            nextFileInstanceID = 10000;
        SkipLowRuntimeInstanceIDs();
    }

    std::map<int32_t, Object*> objects;
    std::map<std::pair<std::string, int64_t>, int32_t> ids;
    std::vector<std::pair<std::string, int64_t>> requestedLocalIDs;
    std::vector<int32_t> loadRequests;
    std::vector<std::pair<int32_t, int>> unbinds;
    std::vector<int> listLoads;
    std::vector<std::string> completeLoads;
    int loadFileResult = 0;
    int32_t nextFileInstanceID = 2;
};
