#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "Runtime/Foundation/Memory/LabelledAllocator.h"

// An object inside a registered file: the global file index (-1 none) and
// the object's path ID in that file.
struct FileObjectIdentifier
{
    int32_t serializedFileIndex = -1;
    int64_t localIdentifierInFile = 0;

    bool operator<(const FileObjectIdentifier& other) const
    {
        if (serializedFileIndex != other.serializedFileIndex)
            return serializedFileIndex < other.serializedFileIndex;
        return localIdentifierInFile < other.localIdentifierInFile;
    }
    bool operator==(const FileObjectIdentifier& other) const
    {
        return serializedFileIndex == other.serializedFileIndex &&
               localIdentifierInFile == other.localIdentifierInFile;
    }
};

// The two-way mapping between file objects and their persistent instance
// IDs (positive and even, handed out in steps of 2), plus the one range that
// a scene load may reserve for its file: inside it the ID is computed from
// the path ID and nothing is stored.
//
// Threading: the persistent manager's load lock guards every call.
class InstanceIDRemapper
{
public:
    bool InstanceIDToIdentifier(int32_t instanceID, FileObjectIdentifier& identifier) const;
    // 0 for file index -1 and for an ID that does not fit the reserved range.
    int32_t IdentifierToInstanceID(const FileObjectIdentifier& identifier);
    void RemoveInstanceID(int32_t instanceID);
    void RemoveFile(int32_t fileIndex, std::vector<int32_t>& removed);
    void CollectLiveInstanceIDs(int32_t fileIndex, std::set<int32_t>& live) const;

    int32_t GetHighestInstanceID() const { return m_HighestInstanceID; }
    void SetHighestInstanceID(int32_t instanceID) { m_HighestInstanceID = instanceID; }
    void SetPreallocatedRange(int32_t start, int32_t end, int32_t fileIndex);
    void ClearPreallocatedRange() { SetPreallocatedRange(0, 0, -1); }
    int32_t GetPreallocatedFile() const { return m_PreallocatedFile; }

    // start + 2 x path ID, computed in 64 bits; 0 when the result is not a
    // positive 32-bit ID inside [start, end].
    static int32_t PreallocatedInstanceID(int32_t start, int32_t end, int64_t pathID);

private:
    typedef std::map<FileObjectIdentifier, int32_t, std::less<FileObjectIdentifier>,
                     LabelledAllocator<std::pair<const FileObjectIdentifier, int32_t>, kMemSerialization>>
        IdentifierMap;
    typedef std::map<int32_t, FileObjectIdentifier, std::less<int32_t>,
                     LabelledAllocator<std::pair<const int32_t, FileObjectIdentifier>, kMemSerialization>>
        InstanceIDMapping;

    IdentifierMap m_IdentifierToInstanceID;
    InstanceIDMapping m_InstanceIDToIdentifier;
    int32_t m_HighestInstanceID = 0;
    int32_t m_PreallocatedStart = 0;
    int32_t m_PreallocatedEnd = 0;
    int32_t m_PreallocatedFile = -1;
};
