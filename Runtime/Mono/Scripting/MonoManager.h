#pragma once

// The project-wide manager of the managed assemblies and the script assets:
// stored in the global managers file, it opens the assemblies when it wakes
// from load, fills the scripting manager's class tables, installs the managed
// stack-trace hook in the log sink, and then finds classes by name for the
// whole engine.
//
// Threading: main thread. FindClass may be reached from any thread; it reads
// the image list with acquire fences, and the list changes only in
// LoadAssemblies on the main thread.

#include <vector>

#include "Runtime/Mono/Scripting/ScriptingManager.h"

class MonoManager : public ScriptingManager
{
public:
    static constexpr int kClassID = 116;

    MonoManager(MemoryLabel label, CreationMode mode);
    // Removes the log hook before anything else goes.
    ~MonoManager() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void TransferWrite(StreamWrite& transfer) override;
    void TransferRead(StreamRead& transfer) override;
    void TransferRemap(PPtrRemap& transfer) override;
    void TransferTypeTree(TypeTreeBuild& transfer) override;
    void TransferSwappedRead(SwappedStreamRead& transfer) override;
    void TransferConvertingRead(ConvertingRead& transfer) override;

    // Opens each named assembly (null for an empty name or one that cannot be
    // opened), then registers the engine's unhandled-exception catcher.
    void LoadAssemblies();
    // The core library first, then each loaded assembly in order; the assembly name is not used.
    ScriptingClassPtr FindClass(const char* assemblyName, const char* namespaze, const char* className) const;
    // -1 when the image is none of the assemblies' (a null image finds an empty entry).
    int32_t GetAssemblyIndex(ScriptingImagePtr image) const;
    ScriptingImagePtr GetAssemblyImage(int32_t index) const
    {
        return m_AssemblyImages[static_cast<size_t>(index)];
    }
    int32_t GetAssemblyCount() const { return static_cast<int32_t>(m_AssemblyImages.size()); }

    std::vector<EngineString>& GetAssemblyNames() { return m_AssemblyNames; }

    static void RegisterClass();

private:
    std::vector<EngineString> m_AssemblyNames;
    std::vector<ScriptingImagePtr> m_AssemblyImages;
};

// Game-manager slot 5; the slot must hold the manager.
MonoManager& GetMonoManager();
// Slot 5 without checks: null before the global managers are loaded.
MonoManager* GetMonoManagerPtr();
