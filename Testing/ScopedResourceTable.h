#pragma once

// A resource table of the test's own in the resource manager's slot, for
// tests of loads by resource name; the previous table is put back after.

#include "Runtime/Files/ResourceManager/ResourceManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"

#include <cctype>
#include <string>

class ScopedResourceTable
{
public:
    ScopedResourceTable()
    {
        m_Resources = static_cast<ResourceManager*>(
            ProduceObjectOfClass<ResourceManager>(kMemBaseObject, kCreationModeRegister));
        AllocateInstanceID(m_Resources);
        m_Previous = GetGameManagerTable().managers[kResourceManagerSlot];
        SetGameManagerInSlot(kResourceManagerSlot, m_Resources);
    }
    ~ScopedResourceTable()
    {
        SetGameManagerInSlot(kResourceManagerSlot, m_Previous);
        DestroyObjectImmediate(m_Resources, 0);
    }
    ScopedResourceTable(const ScopedResourceTable&) = delete;
    ScopedResourceTable& operator=(const ScopedResourceTable&) = delete;

    // Lists the object under the path (the table keeps paths in lower case).
    void List(const std::string& path, ::Object* object)
    {
        std::string key = path;
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m_Resources->GetContainer().emplace(EngineString(key.c_str()), PPtr<::Object>(object));
    }

private:
    ResourceManager* m_Resources = nullptr;
    GameManager* m_Previous = nullptr;
};
