#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Object;

// The objects of the engine's default-resources file that engine code asks
// for by class and file name (error shaders, the default font, primitive
// meshes, the GUI skin).
//
// Threading: main thread only; instance IDs come from the persistent
// manager, which locks inside.
class BuiltinResourceManager
{
public:
    struct Entry
    {
        const char* name;
        int32_t classID;
        int64_t localID;
        int32_t instanceID;
    };

    BuiltinResourceManager();

    // Fills the table from the fixed list, registering every (file, local
    // ID) with the persistent manager without reading the file.
    void InitializeResources();
    // The live or loaded object of exactly this class and name whose class
    // derives from classID; null with an error otherwise. Before the table is
    // filled only a few early names are looked up, others give null silently.
    Object* GetResource(int classID, const char* name);
    // The same look-up without the error: null for a resource the file does
    // not hold, for callers to whom a missing resource is no fault.
    Object* FindResource(int classID, const char* name);
    // The entry's instance ID; 0 when there is none. Loads nothing.
    int32_t GetResourceInstanceID(int classID, const char* name) const;
    // Deletes every entry's live object (none is loaded for this) and
    // empties the table, which is then no longer complete.
    void DestroyAllResources();

    bool IsComplete() const { return m_Complete; }
    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    const std::string& GetResourcePath() const { return m_ResourcePath; }

private:
    std::vector<Entry> m_Entries;
    std::string m_ResourcePath;
    bool m_Complete;
};

// Made by the start-up callbacks and destroyed by the clean-up callbacks;
// created on demand when asked for before start-up.
BuiltinResourceManager& GetBuiltinResourceManager();
void InitializeBuiltinResources();
