#include "Runtime/Mono/Scripting/MonoManager.h"

#include <atomic>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

MonoManager::MonoManager(MemoryLabel label, CreationMode mode) : ScriptingManager(label, mode) {}

MonoManager::~MonoManager()
{
    SetLogPreprocessCallback(nullptr);
    m_AssemblyNames.clear();
    m_AssemblyImages.clear();
}

template <class TransferFunction> void MonoManager::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Scripts, "m_Scripts");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

void MonoManager::TransferWrite(StreamWrite& transfer)
{
    Transfer(transfer);
}
void MonoManager::TransferRead(StreamRead& transfer)
{
    Transfer(transfer);
}
void MonoManager::TransferTypeTree(TypeTreeBuild& transfer)
{
    Transfer(transfer);
}
void MonoManager::TransferSwappedRead(SwappedStreamRead& transfer)
{
    Transfer(transfer);
}
void MonoManager::TransferConvertingRead(ConvertingRead& transfer)
{
    Transfer(transfer);
}

void MonoManager::TransferRemap(PPtrRemap& transfer)
{
    // The set is ordered by instance ID: rebuild it from the remapped entries.
    ScriptSet remapped;
    for (PPtr<MonoScript> script : m_Scripts)
    {
        transfer.Transfer(script, "data");
        remapped.insert(script);
    }
    m_Scripts.swap(remapped);
}

void MonoManager::AwakeAfterLoad(int awakeMode)
{
    ScriptingManager::AwakeAfterLoad(awakeMode);
    LoadAssemblies();
    FillCommonCoreClasses(GetCoreClasses());
    RebuildClassIDToScriptingClass();
    SetLogPreprocessCallback(&ScriptingStackTraceLogCallback);
}

void MonoManager::LoadAssemblies()
{
    m_AssemblyImages.resize(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        ScriptingImagePtr image = nullptr;
        if (!m_AssemblyNames[i].empty())
            image = zembla_assembly_open(m_AssemblyNames[i].c_str());
        // Released to FindClass, which may look on another thread.
        std::atomic_ref<ScriptingImagePtr>(m_AssemblyImages[i]).store(image, std::memory_order_release);
    }

    ScriptingInvocation registerCatcher("OrvexEngine.dll", "OrvexEngine", "UnhandledExceptionHandler",
                                        "RegisterUECatcher");
    registerCatcher.InvokeIgnoringException();
}

ScriptingClassPtr MonoManager::FindClass(const char*, const char* namespaze, const char* className) const
{
    if (ScriptingClassPtr klass = ScriptingClassFromName(ScriptingGetCorlib(), namespaze, className))
        return klass;
    const size_t count = m_AssemblyImages.size();
    for (size_t i = 0; i < count; ++i)
    {
        ScriptingImagePtr image =
            std::atomic_ref<ScriptingImagePtr>(const_cast<ScriptingImagePtr&>(m_AssemblyImages[i]))
                .load(std::memory_order_acquire);
        if (image == nullptr)
            continue;
        if (ScriptingClassPtr klass = ScriptingClassFromName(image, namespaze, className))
            return klass;
    }
    return nullptr;
}

int32_t MonoManager::GetAssemblyIndex(ScriptingImagePtr image) const
{
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
    {
        if (m_AssemblyImages[i] == image)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void MonoManager::RegisterClass()
{
    RegisterBaseClassIfNeeded(GlobalGameManager::kClassID);
    RegisterObjectClass(kClassID, GlobalGameManager::kClassID, "MonoManager", sizeof(MonoManager),
                        &ProduceObjectOfClass<MonoManager>, false);
}

MonoManager& GetMonoManager()
{
    return *static_cast<MonoManager*>(GetGameManagerPtrFromSlot(kMonoManagerSlot));
}

MonoManager* GetMonoManagerPtr()
{
    return static_cast<MonoManager*>(GetGameManagerPtrFromSlot(kMonoManagerSlot));
}

namespace
{
// Registered before the class list runs, so that the factory replaces the
// list's data row; the base chain is registered by hand for the same reason.
InitAndCleanupRegistration s_MonoManagerClassRegistration(
    [](void*)
    {
        Object::RegisterClass();
        GameManager::RegisterClass();
        GlobalGameManager::RegisterClass();
        MonoManager::RegisterClass();
    },
    nullptr, 1);
} // namespace
