#include "Runtime/Mono/Scripting/ScriptingManager.h"

#include <algorithm>

int32_t ScriptingManager::GetAssemblyIndex(ScriptingImagePtr image) const
{
    for (size_t i = 0; i < m_Assemblies.size(); ++i)
        if (m_Assemblies[i] == image)
            return static_cast<int32_t>(i);
    return -1;
}

void ScriptingManager::AddScriptAssembly(ScriptingImagePtr image)
{
    if (image != nullptr && GetAssemblyIndex(image) < 0)
        m_Assemblies.push_back(image);
}

void ScriptingManager::RemoveScriptAssembly(ScriptingImagePtr image)
{
    m_Assemblies.erase(std::remove(m_Assemblies.begin(), m_Assemblies.end(), image), m_Assemblies.end());
}

ScriptingClassPtr ScriptingManager::ClassIDToScriptingClass(int classID) const
{
    for (const auto& entry : m_ClassIDClasses)
        if (entry.first == classID)
            return entry.second;
    return nullptr;
}

void ScriptingManager::RegisterClassIDScriptingClass(int classID, ScriptingClassPtr klass)
{
    for (auto& entry : m_ClassIDClasses)
        if (entry.first == classID)
        {
            entry.second = klass;
            return;
        }
    m_ClassIDClasses.emplace_back(classID, klass);
}

int32_t ScriptingManager::FindScriptForClass(ScriptingClassPtr) const
{
    return 0;
}

ScriptingClassPtr ScriptingManager::GetMulticastDelegateClass()
{
    if (m_MulticastDelegate == nullptr)
        m_MulticastDelegate = ScriptingClassFromName("System", "MulticastDelegate");
    return m_MulticastDelegate;
}

ScriptingManager& GetScriptingManager()
{
    static ScriptingManager* s_Manager = new ScriptingManager();
    return *s_Manager;
}
