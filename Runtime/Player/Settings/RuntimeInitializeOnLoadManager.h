#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"

class ConvertingRead;
class PPtrRemap;
class StreamRead;
class StreamWrite;
class SwappedStreamRead;
class TypeTreeBuild;

// The script methods that run once when the player starts (game-manager slot
// 19): the build lists them by assembly, namespace, class and method name, in
// four ordered lists (the engine's own classes and the application's, each
// before and after the first scene load). The manager only looks the methods
// up by name and calls them.
//
// Main thread only, during start-up; read-only once loaded.
class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 300;

    struct ClassInfo
    {
        int32_t assemblyNameIndex = 0;
        int32_t namespaceIndex = 0;
        EngineString className;
        int32_t numOfMethods = 0;
        int32_t methodIndex = 0;
        bool isOrvexClass = false;

        static const char* GetTypeString() { return "ClassInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    struct ClassMethodInfo
    {
        int32_t classIndex = 0;
        EngineString methodName;
        int32_t orderNumber = 0;

        static const char* GetTypeString() { return "ClassMethodInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    RuntimeInitializeOnLoadManager(MemoryLabel label, CreationMode mode);
    ~RuntimeInitializeOnLoadManager() override;

    int GetClassID() const override { return kClassID; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void TransferWrite(StreamWrite& transfer) override;
    void TransferRead(StreamRead& transfer) override;
    void TransferRemap(PPtrRemap&) override {}
    void TransferTypeTree(TypeTreeBuild& transfer) override;
    void TransferSwappedRead(SwappedStreamRead& transfer) override;
    void TransferConvertingRead(ConvertingRead& transfer) override;

    // Runs the engine's then the application's before-scene-load methods
    // (beforeSceneLoad) or after-scene-load methods. A class or method that
    // is not found is skipped; a method that throws is logged and the rest run.
    void ExecuteInitializeOnLoad(bool beforeSceneLoad);

    dynamic_array<EngineString>& GetAssemblyNames() { return m_AssemblyNames; }
    dynamic_array<EngineString>& GetNamespaceNames() { return m_NamespaceNames; }
    dynamic_array<ClassInfo>& GetClassInfos() { return m_ClassInfos; }
    dynamic_array<ClassMethodInfo>& GetClassMethodInfos() { return m_ClassMethodInfos; }
    dynamic_array<int32_t>& GetBeforeOrvexMethodExecutionOrders()
    {
        return m_BeforeOrvexMethodExecutionOrders;
    }
    dynamic_array<int32_t>& GetAfterOrvexMethodExecutionOrders() { return m_AfterOrvexMethodExecutionOrders; }
    dynamic_array<int32_t>& GetBeforeMethodExecutionOrders() { return m_BeforeMethodExecutionOrders; }
    dynamic_array<int32_t>& GetAfterMethodExecutionOrders() { return m_AfterMethodExecutionOrders; }

    static void RegisterClass();

private:
    void ExecuteMethods(const dynamic_array<int32_t>& order);
    void ExecuteMethod(int32_t methodInfoIndex);

    dynamic_array<EngineString> m_AssemblyNames;
    dynamic_array<EngineString> m_NamespaceNames;
    dynamic_array<ClassInfo> m_ClassInfos;
    dynamic_array<ClassMethodInfo> m_ClassMethodInfos;
    dynamic_array<int32_t> m_BeforeOrvexMethodExecutionOrders;
    dynamic_array<int32_t> m_AfterOrvexMethodExecutionOrders;
    dynamic_array<int32_t> m_BeforeMethodExecutionOrders;
    dynamic_array<int32_t> m_AfterMethodExecutionOrders;
};

// The manager of game-manager slot 19; null before the global managers are loaded.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();
