#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Mono/Scripts/TextAsset.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Shaders/Building/ShaderBuilding.h"

namespace Tintforge
{
class Pass;
class RuntimeShader;
} // namespace Tintforge

// A shader asset: its text, the compiled programs of its passes (an LZ4 blob
// while loading, gone once built) and the shaders its text names. Loading or
// setting the text builds the runtime shader; a text that gives nothing usable
// draws with the error shader's runtime shader, the default runtime.
//
// Main thread only, apart from the reading transfers on the loading thread.
class Shader : public TextAsset, public Tintforge::ShaderBuildSource
{
public:
    static constexpr int kClassID = 48;
    static const char* GetTypeString() { return "Shader"; }

    Shader(MemoryLabel label, CreationMode mode);
    ~Shader() override;

    int GetClassID() const override { return kClassID; }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    // Called by the loader after reading, before AwakeAfterLoad.
    void PrepareForParse();
    void AfterReadFromFile() override { PrepareForParse(); }
    const char* GetName() const override { return m_ParsedName.c_str(); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void TransferWrite(StreamWrite& transfer) override;
    void TransferRead(StreamRead& transfer) override;
    void TransferRemap(PPtrRemap& transfer) override;
    void TransferTypeTree(TypeTreeBuild& transfer) override;
    void TransferSwappedRead(SwappedStreamRead& transfer) override;
    void TransferConvertingRead(ConvertingRead& transfer) override;

    // True when the new text gave a supported runtime shader.
    bool SetScriptText(const EngineString& text) override;
    bool SetScript(const EngineString& text) { return SetScriptText(text); }

    void Parse();
    void ParseIfNeeded();
    // ParseIfNeeded that leaves the name of a shader being parsed around it alone.
    void EnsureParsed();
    void RefreshSubShaderChoice();

    bool IsSupported() const;
    // 0 without a runtime shader.
    int GetActiveSubShaderIndex() const;
    Tintforge::Pass* GetShadowCasterPassToUse(int subShaderIndex, int& passIndex) const;
    int FindSubShaderWithTag(int32_t tagNameID, int32_t tagValueID) const;
    bool IsBatchingDisabled(float lodFade) const;

    Tintforge::RuntimeShader* GetRuntimeShader() const { return m_RuntimeShader; }
    const EngineString& GetShaderNameString() const { return m_ParsedName; }
    dynamic_array<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    const dynamic_array<uint8_t>& GetSubProgramBlob() const { return m_SubProgramBlob; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    bool NeedsParsing() const { return m_NeedsParsing; }

    // What the builder asks while it builds this shader: the name the text
    // declared, which the parse has just read.
    const char* GetShaderName() const override;
    int32_t GetShaderInstanceID() const override { return GetInstanceID(); }
    bool IsShaderPersistent() const override { return IsPersistent(); }
    // False unless the count, the offset table and the entry lie inside the blob.
    bool GetSubProgramBlobEntry(int32_t index, const uint8_t** data, size_t* size) const override;

    static Shader* GetErrorShader();
    static Shader* GetClearShader();
    static void RegisterClass();

private:
    friend void ProcessPendingShaderChanges();
    friend void ReleaseDefaultShaderRuntime();

    template <class TransferFunction> void ReadBlob(TransferFunction& transfer);
    void SwitchToDefaultRuntime();

    Tintforge::RuntimeShader* m_RuntimeShader;
    Tintforge::Pass* m_ShadowCasterPass;
    int32_t m_ShadowCasterPassIndex;
    EngineString m_ParsedName;
    dynamic_array<uint8_t> m_SubProgramBlob;
    dynamic_array<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked;
    bool m_NeedsParsing;
    bool m_Parsing;
};

Tintforge::RuntimeShader* GetDefaultShaderRuntime();
void ReleaseDefaultShaderRuntime();
void CleanupShaderGlobals();

// Drawing queues shaders whose programs failed; the end of the frame switches
// them to the default runtime or checks their subshaders again.
void QueueShaderForErrorShader(Shader* shader);
void QueueShaderForSupportRecheck(Shader* shader);
void ProcessPendingShaderChanges();
const dynamic_array<int32_t>& GetShaderErrorList();
const dynamic_array<int32_t>& GetShaderRecheckList();

// The shader of that name among the dependencies (baked) or through the
// script mapper (recording it among the dependencies); parsed; null when none.
Shader* FindShaderDependency(const char* name, dynamic_array<PPtr<Shader>>& dependencies, bool baked);
Tintforge::Pass* FindShaderWideShadowCasterPass(const Tintforge::RuntimeShader* runtimeShader,
                                                int& passIndex);
