#include "Runtime/Shaders/Runtime/ShaderProgram.h"

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"

namespace Tintforge
{
SubProgram::SubProgram(int programType, const EngineString& source, PropertyNameIDSet* idSet)
    : code(kMemShader), m_ProgramType(programType), m_Source(source), m_IDSet(idSet)
{
}

SubProgram::~SubProgram()
{
    if (m_GpuProgram != nullptr)
    {
        if (IsGfxDevice())
            GetGfxDevice().DestroyGpuProgram(m_GpuProgram);
        else
            delete m_GpuProgram;
    }
}

void SubProgram::CreateDeviceProgramNow()
{
    if (m_GpuProgram != nullptr || m_ProgramType <= 0 || !IsGfxDevice())
        return;
    const uint8_t* bytes = code.data();
    size_t size = code.size();
    if (size == 0)
    {
        bytes = reinterpret_cast<const uint8_t*>(m_Source.data());
        size = m_Source.size();
    }
    CreateGpuProgramOutput output;
    output.names = m_IDSet;
    m_GpuProgram = GetGfxDevice().CreateGpuProgram(m_ProgramType, bytes, size, output);
    if (output.channels != nullptr)
        m_Channels = *output.channels;
}

Program::Program(int variantCount, int programType) : m_ProgramType(programType)
{
    m_SubPrograms.reserve(static_cast<size_t>(variantCount > 0 ? variantCount : 0));
}

Program::~Program()
{
    for (SubProgram* variant : m_SubPrograms)
        delete variant;
}

void Program::Release()
{
    if (--m_RefCount == 0)
        delete this;
}

void Program::AddSubProgram(SubProgram* variant)
{
    GpuProgram* gpu = variant->GetGpuProgram();
    if (gpu != nullptr && !gpu->IsSupported())
    {
        m_Unsupported.push_back(variant->keywords);
        delete variant;
        return;
    }
    m_SubPrograms.push_back(variant);
}

bool Program::UsesShadows() const
{
    static const int kShadowKeywords[] = {
        GetShaderKeywordIndex("SHADOWS_DEPTH"), GetShaderKeywordIndex("SHADOWS_SCREEN"),
        GetShaderKeywordIndex("SHADOWS_CUBE"), GetShaderKeywordIndex("SHADOWS_SOFT"),
        GetShaderKeywordIndex("SHADOWS_NATIVE")};
    for (const SubProgram* variant : m_SubPrograms)
        for (int keyword : kShadowKeywords)
            if (variant->keywords.IsEnabled(keyword))
                return true;
    return false;
}
} // namespace Tintforge
