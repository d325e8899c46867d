#pragma once

// The asset that names a script class (assembly, namespace, class name) and
// carries its execution order. It holds the shared cache of its class, built
// from the names when it wakes from load.
//
// Main thread only.

#include "Runtime/Foundation/Hashing/Hash128.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Mono/Scripts/TextAsset.h"

struct MonoScriptCache;

class MonoScript : public TextAsset
{
public:
    static constexpr int kClassID = 115;

    MonoScript(MemoryLabel label, CreationMode mode);
    ~MonoScript() override;

    int GetClassID() const override { return kClassID; }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    // Builds the cache as soon as the script is read, so that behaviours read
    // after it find their class.
    void AfterReadFromFile() override { RebuildCacheFromNames(); }
    bool HasSpecialClassProperty() const override { return true; }
    void TransferWrite(StreamWrite& transfer) override;
    void TransferRead(StreamRead& transfer) override;
    void TransferTypeTree(TypeTreeBuild& transfer) override;
    void TransferSwappedRead(SwappedStreamRead& transfer) override;
    void TransferConvertingRead(ConvertingRead& transfer) override;
    const EngineString& GetClassNameText() const override { return m_ClassName; }

    // Sets the text, the names and the editor flag, clears the properties
    // hash and registers the script with the scripting manager.
    void Init(const EngineString& text, const char* className, const char* namespaze,
              const char* assemblyName, bool isEditorScript);
    void InitFromClass(ScriptingClassPtr klass);

    ScriptingClassPtr GetScriptClass() const;
    // -1 without cache.
    int32_t GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    void RebuildCache(ScriptingClassPtr klass);
    void RebuildCacheFromNames();

    // "Namespace.Class", or the class name alone without namespace.
    EngineString GetFullName() const;
    const EngineString& GetScriptClassName() const { return m_ClassName; }
    const EngineString& GetNameSpace() const { return m_Namespace; }
    const EngineString& GetAssemblyName() const { return m_AssemblyName; }
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    bool IsEditorScript() const { return m_IsEditorScript; }

    static void RegisterClass();

private:
    template <class TransferFunction> void TransferScript(TransferFunction& transfer);
    void ReleaseCache();

    int32_t m_ExecutionOrder;
    Hash128 m_PropertiesHash;
    MonoScriptCache* m_ScriptCache;
    EngineString m_ClassName;
    EngineString m_Namespace;
    EngineString m_AssemblyName;
    bool m_IsEditorScript;
};

// A script asset made at run time for a class that has none.
MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass);
