#include "Runtime/Player/Settings/RuntimeInitializeOnLoadManager.h"

#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

namespace
{
void InstallRuntimeInitializeOnLoadManager(void*)
{
    InstallPlayerClassCallbacks(RuntimeInitializeOnLoadManager::kClassID,
                                &RuntimeInitializeOnLoadManager::RegisterClass, nullptr, nullptr, nullptr);
}

InitAndCleanupRegistration s_Registration(&InstallRuntimeInitializeOnLoadManager, nullptr, 0);

template <class T> const T* Element(const dynamic_array<T>& table, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < table.size() ? &table[static_cast<size_t>(index)]
                                                                   : nullptr;
}
} // namespace

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(assemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(namespaceIndex, "m_NamespaceIndex");
    transfer.Align();
    transfer.Transfer(className, "m_ClassName");
    transfer.Align();
    transfer.Transfer(numOfMethods, "m_NumOfMethods");
    transfer.Transfer(methodIndex, "m_MethodIndex");
    transfer.Align();
    transfer.Transfer(isOrvexClass, "m_IsOrvexClass");
    transfer.Align();
}

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassMethodInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(classIndex, "m_ClassIndex");
    transfer.Transfer(methodName, "m_MethodName");
    transfer.Align();
    transfer.Transfer(orderNumber, "m_OrderNumber");
    transfer.Align();
}

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_AssemblyNames(label), m_NamespaceNames(label), m_ClassInfos(label),
      m_ClassMethodInfos(label), m_BeforeOrvexMethodExecutionOrders(label),
      m_AfterOrvexMethodExecutionOrders(label), m_BeforeMethodExecutionOrders(label),
      m_AfterMethodExecutionOrders(label)
{
}

RuntimeInitializeOnLoadManager::~RuntimeInitializeOnLoadManager() = default;

template <class TransferFunction> void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Align();
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    transfer.Transfer(m_BeforeOrvexMethodExecutionOrders, "m_BeforeOrvexMethodExecutionOrders");
    transfer.Transfer(m_AfterOrvexMethodExecutionOrders, "m_AfterOrvexMethodExecutionOrders");
    transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
    transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
    transfer.Align();
    transfer.Align();
}

void RuntimeInitializeOnLoadManager::TransferWrite(StreamWrite& transfer)
{
    Transfer(transfer);
}
void RuntimeInitializeOnLoadManager::TransferRead(StreamRead& transfer)
{
    Transfer(transfer);
}
void RuntimeInitializeOnLoadManager::TransferTypeTree(TypeTreeBuild& transfer)
{
    Transfer(transfer);
}
void RuntimeInitializeOnLoadManager::TransferSwappedRead(SwappedStreamRead& transfer)
{
    Transfer(transfer);
}
void RuntimeInitializeOnLoadManager::TransferConvertingRead(ConvertingRead& transfer)
{
    Transfer(transfer);
}

void RuntimeInitializeOnLoadManager::ExecuteInitializeOnLoad(bool beforeSceneLoad)
{
    if (beforeSceneLoad)
    {
        ExecuteMethods(m_BeforeOrvexMethodExecutionOrders);
        ExecuteMethods(m_BeforeMethodExecutionOrders);
    }
    else
    {
        ExecuteMethods(m_AfterOrvexMethodExecutionOrders);
        ExecuteMethods(m_AfterMethodExecutionOrders);
    }
}

void RuntimeInitializeOnLoadManager::ExecuteMethods(const dynamic_array<int32_t>& order)
{
    // A method may change the manager: walk a copy.
    dynamic_array<int32_t> copy(kMemTempAlloc);
    copy.assign(order.begin(), order.end());
    for (size_t i = 0; i < copy.size(); ++i)
        ExecuteMethod(copy[i]);
}

void RuntimeInitializeOnLoadManager::ExecuteMethod(int32_t methodInfoIndex)
{
    // Entries that point outside the tables are skipped like missing classes.
    const ClassMethodInfo* methodInfo = Element(m_ClassMethodInfos, methodInfoIndex);
    if (methodInfo == nullptr)
        return;
    const ClassInfo* classInfo = Element(m_ClassInfos, methodInfo->classIndex);
    if (classInfo == nullptr)
        return;
    const EngineString* assemblyName = Element(m_AssemblyNames, classInfo->assemblyNameIndex);
    const EngineString* namespaceName = Element(m_NamespaceNames, classInfo->namespaceIndex);
    if (assemblyName == nullptr || namespaceName == nullptr)
        return;

    // The texts are copied: the method may change the tables they live in.
    const EngineString methodName = methodInfo->methodName;
    ScriptingClassPtr klass =
        FindScriptingClass(assemblyName->c_str(), namespaceName->c_str(), classInfo->className.c_str());
    if (klass == nullptr)
        return;
    ScriptingMethodPtr method = ScriptingClassGetMethod(klass, methodName.c_str(), -1);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void RuntimeInitializeOnLoadManager::RegisterClass()
{
    RegisterBaseClassIfNeeded(GlobalGameManager::kClassID);
    RegisterObjectClass(kClassID, GlobalGameManager::kClassID, "RuntimeInitializeOnLoadManager",
                        sizeof(RuntimeInitializeOnLoadManager),
                        &ProduceObjectOfClass<RuntimeInitializeOnLoadManager>, false);
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    return dynamic_cast<RuntimeInitializeOnLoadManager*>(
        GetGameManagerPtrFromSlot(kRuntimeInitializeOnLoadManagerSlot));
}
