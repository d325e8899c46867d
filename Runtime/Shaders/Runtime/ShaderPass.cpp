#include "Runtime/Shaders/Runtime/ShaderPass.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Runtime/StringUtility.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Shaders/Runtime/ShaderProgram.h"

namespace Tintforge
{
namespace
{
const char* const kLightModeNames[kPassLightModeCount] = {
    "ALWAYS",      "VERTEX",       "VERTEXLM",     "VERTEXLMRGBM",    "FORWARDBASE", "FORWARDADD",
    "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED",    "META",
};
} // namespace

void InsertPropertyID(PropertyNameIDSet& set, int32_t id)
{
    auto position = std::lower_bound(set.begin(), set.end(), id);
    if (position == set.end() || *position != id)
        set.insert(position, id);
}

ShaderState::~ShaderState()
{
    for (Program*& program : programs)
    {
        if (program != nullptr)
            program->Release();
        program = nullptr;
    }
}

void ShaderState::SetProgram(int slot, Program* program)
{
    if (slot <= 0 || slot >= kShaderStateSlotCount)
        return;
    if (program != nullptr)
        program->AddRef();
    if (programs[slot] != nullptr)
        programs[slot]->Release();
    programs[slot] = program;
}

void ShaderState::Finalize()
{
    statePropertyIDs.clear();
    auto add = [this](const ShaderStateValue& value) {
        if (value.id != -1)
            InsertPropertyID(statePropertyIDs, value.id);
    };
    for (const ShaderStateValue* value : {&culling, &offsetUnits, &offsetFactor, &srcBlend, &destBlend, &srcBlendAlpha,
                                          &destBlendAlpha, &colorMask, &alphaToMask, &blendOp, &blendOpAlpha, &zTest,
                                          &zWrite, &stencilRef, &stencilReadMask, &stencilWriteMask})
        add(*value);
    for (const auto& face : stencilOp)
        for (const ShaderStateValue& value : face)
            add(value);
    finalized = true;
}

Pass::Pass(int type) : m_Type(type) {}

void Pass::Release()
{
    if (--m_RefCount == 0)
        delete this;
}

void Pass::UpdateLightMode()
{
    m_LightMode = kPassAlways;
    auto found = tags.find(kShaderTagLightMode);
    if (found == tags.end())
        return;
    const char* value = GetShaderTagName(found->second);
    for (int mode = 0; mode < kPassLightModeCount; ++mode)
    {
        if (CompareStringNoCase(value, kLightModeNames[mode]) == 0)
        {
            m_LightMode = mode;
            return;
        }
    }
    EngineString message("Invalid lightMode: ");
    message += value;
    ErrorString(message.c_str());
}

bool Pass::IsSupported() const
{
    if (m_Type != kPassNormal)
        return true;
    auto usable = [](const Program* program) { return program != nullptr && !program->GetSubPrograms().empty(); };
    if (!usable(state.programs[1]))
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Pass '%s' has no vertex shader\n", GetCurrentShaderName().c_str(),
                     name.c_str());
        return false;
    }
    if (!usable(state.programs[2]))
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Pass '%s' has no fragment shader\n", GetCurrentShaderName().c_str(),
                     name.c_str());
        return false;
    }
    return true;
}

bool Pass::PassUsesShadowPrograms() const
{
    for (const Program* program : state.programs)
        if (program != nullptr && program->UsesShadows())
            return true;
    return false;
}
} // namespace Tintforge
