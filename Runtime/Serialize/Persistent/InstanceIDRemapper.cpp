#include "Runtime/Serialize/Persistent/InstanceIDRemapper.h"

#include <limits>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/Object.h"

void InstanceIDRemapper::SetPreallocatedRange(int32_t start, int32_t end, int32_t fileIndex)
{
    m_PreallocatedStart = start;
    m_PreallocatedEnd = end;
    m_PreallocatedFile = fileIndex;
}

int32_t InstanceIDRemapper::PreallocatedInstanceID(int32_t start, int32_t end, int64_t pathID)
{
    // Path IDs are 64-bit: the doubled ID is formed where it cannot overflow
    // and refused when it leaves the reserved range.
    if (pathID < 0 || pathID > (std::numeric_limits<int64_t>::max() - start) / 2)
        return 0;
    const int64_t instanceID = static_cast<int64_t>(start) + 2 * pathID;
    if (instanceID > end || instanceID > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(instanceID);
}

bool InstanceIDRemapper::InstanceIDToIdentifier(int32_t instanceID, FileObjectIdentifier& identifier) const
{
    if (m_PreallocatedFile != -1 && instanceID >= m_PreallocatedStart && instanceID <= m_PreallocatedEnd)
    {
        identifier.serializedFileIndex = m_PreallocatedFile;
        identifier.localIdentifierInFile = (static_cast<int64_t>(instanceID) - m_PreallocatedStart) / 2;
        return true;
    }
    InstanceIDMapping::const_iterator found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
    {
        identifier = FileObjectIdentifier();
        return false;
    }
    identifier = found->second;
    return true;
}

int32_t InstanceIDRemapper::IdentifierToInstanceID(const FileObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;
    if (m_PreallocatedFile != -1 && identifier.serializedFileIndex == m_PreallocatedFile)
        return PreallocatedInstanceID(m_PreallocatedStart, m_PreallocatedEnd,
                                      identifier.localIdentifierInFile);

    IdentifierMap::iterator found = m_IdentifierToInstanceID.lower_bound(identifier);
    if (found != m_IdentifierToInstanceID.end() && found->first == identifier)
        return found->second;
    if (m_HighestInstanceID > std::numeric_limits<int32_t>::max() - 2)
    {
        ErrorString("Persistent instance IDs are exhausted");
        return 0;
    }
    m_HighestInstanceID += 2;
    m_IdentifierToInstanceID.emplace_hint(found, identifier, m_HighestInstanceID);
    m_InstanceIDToIdentifier[m_HighestInstanceID] = identifier;
    return m_HighestInstanceID;
}

void InstanceIDRemapper::RemoveInstanceID(int32_t instanceID)
{
    InstanceIDMapping::iterator found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
        return;
    m_IdentifierToInstanceID.erase(found->second);
    m_InstanceIDToIdentifier.erase(found);
}

void InstanceIDRemapper::RemoveFile(int32_t fileIndex, std::vector<int32_t>& removed)
{
    IdentifierMap::iterator first =
        m_IdentifierToInstanceID.lower_bound(FileObjectIdentifier{fileIndex, INT64_MIN});
    IdentifierMap::iterator last = first;
    while (last != m_IdentifierToInstanceID.end() && last->first.serializedFileIndex == fileIndex)
    {
        m_InstanceIDToIdentifier.erase(last->second);
        removed.push_back(last->second);
        ++last;
    }
    m_IdentifierToInstanceID.erase(first, last);
}

void InstanceIDRemapper::CollectLiveInstanceIDs(int32_t fileIndex, std::set<int32_t>& live) const
{
    IdentifierMap::const_iterator it =
        m_IdentifierToInstanceID.lower_bound(FileObjectIdentifier{fileIndex, INT64_MIN});
    LockInstanceIDMap();
    for (; it != m_IdentifierToInstanceID.end() && it->first.serializedFileIndex == fileIndex; ++it)
    {
        if (GetInstanceIDMap()->Find(it->second) != nullptr)
            live.insert(it->second);
    }
    UnlockInstanceIDMap();
}
