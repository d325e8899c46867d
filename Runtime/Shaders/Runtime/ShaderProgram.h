#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"

class GpuProgram;

namespace Tintforge
{
// One variant of one program stage: its keywords, parameter table, vertex
// bindings and device program. The least of it the shader builder needs;
// variant selection and application belong to the shader runtime.
class SubProgram
{
public:
    SubProgram(int programType, const EngineString& source, PropertyNameIDSet* idSet);
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;
    ~SubProgram();

    // Compiles the device program now; a variant without a program type has
    // nothing to compile.
    void CreateDeviceProgramNow();

    int GetProgramType() const { return m_ProgramType; }
    const EngineString& GetSource() const { return m_Source; }
    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    GpuProgramParamTable& GetParams() { return m_Params; }
    const GpuProgramParamTable& GetParams() const { return m_Params; }
    VertexChannelBindings& GetChannels() { return m_Channels; }
    const VertexChannelBindings& GetChannels() const { return m_Channels; }

    ShaderKeywordSet keywords;
    dynamic_array<uint8_t> code;

private:
    int m_ProgramType;
    EngineString m_Source;
    PropertyNameIDSet* m_IDSet; // the pass's, not owned
    GpuProgramParamTable m_Params;
    VertexChannelBindings m_Channels;
    GpuProgram* m_GpuProgram = nullptr;
};

// The variants of one program stage of a pass. Reference counted; main thread.
class Program
{
public:
    Program(int variantCount, int programType);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void AddRef() { ++m_RefCount; }
    void Release();

    // Keeps the variant, or, when its device program failed, records its
    // keyword set as unsupported and deletes it.
    void AddSubProgram(SubProgram* variant);

    int GetProgramType() const { return m_ProgramType; }
    const std::vector<SubProgram*>& GetSubPrograms() const { return m_SubPrograms; }
    const std::vector<ShaderKeywordSet>& GetUnsupportedKeywords() const { return m_Unsupported; }
    bool UsesShadows() const;

    int32_t gpuProgramID = -1;

private:
    ~Program();

    int m_RefCount = 1;
    int m_ProgramType;
    std::vector<SubProgram*> m_SubPrograms;
    std::vector<ShaderKeywordSet> m_Unsupported;
};
} // namespace Tintforge
