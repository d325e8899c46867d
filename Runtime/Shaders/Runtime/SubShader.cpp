/*
 * Keeps a subshader's passes by reference count and works out from their light modes and tags
 * which rendering paths it serves, which pass casts shadows and which render queue it asks for.
 * ComputeInfo reads the pass list as it stands, so its path facts go stale when passes are added
 * or removed afterwards. RemoveUnsupportedPasses refreshes only the shadow-caster index, because
 * erasing a pass shifts the ones behind it.
 */
#include "Runtime/Shaders/Runtime/SubShader.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Runtime/StringUtility.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"

namespace Tintforge
{
// Values outside the table give kPathNone. Modes 4 and 5, for example, both map to class 2.
int GetRenderingPathClass(int lightMode)
{
    static const int kClasses[kPassLightModeCount] = {5, 0, 1, 1, 2, 2, 3, 3, 5, 5, 4, 5};
    return lightMode >= 0 && lightMode < kPassLightModeCount ? kClasses[lightMode] : kPathNone;
}

SubShader::SubShader(const SubShader& other)
    : tags(other.tags), lod(other.lod), castsShadows(other.castsShadows),
      shadowCasterPass(other.shadowCasterPass), m_Passes(other.m_Passes)
{
    // Both subshaders now hold the same pointers, so each pass needs a second reference for this
    // destructor to give back.
    for (Pass* pass : m_Passes)
        pass->AddRef();
}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

void SubShader::AddPass(Pass* pass)
{
    m_Passes.push_back(pass);
}

// Appends without clearing the list. Each pass added carries a new reference that the caller must
// release.
void SubShader::CollectPassesByName(const char* name, std::vector<Pass*>& into) const
{
    for (Pass* pass : m_Passes)
    {
        if (pass->name == name)
        {
            pass->AddRef();
            into.push_back(pass);
        }
    }
}

void SubShader::ComputeInfo()
{
    // The loop only adds bits and sets flags, so a repeated call has to start from clear values.
    // castsShadows is not reset: a call can only turn it off.
    pathMask = 0;
    hasForwardAddPass = false;
    forwardAddSupportsShadows = false;
    hasLitPass = false;
    bool sawAlways = false;
    for (Pass* pass : m_Passes)
    {
        int mode = pass->GetLightMode();
        // Each mode sets the bit of its class: modes 1 and 4 give classes 0 and 2, so the mask
        // becomes 1 + 4 = 5.
        if ((mode >= 1 && mode <= 7) || mode == kPassDeferred)
            pathMask |= 1u << GetRenderingPathClass(mode);
        // 13 covers bits 0, 2 and 3: vertex-lit, forward and legacy deferred.
        if (pathMask & 13u)
            hasLitPass = true;
        if (mode == kPassAlways)
            sawAlways = true;
        if (mode == kPassForwardAdd)
        {
            hasForwardAddPass = true;
            forwardAddSupportsShadows = forwardAddSupportsShadows || pass->PassUsesShadowPrograms() ||
                                        pass->HasTag(kShaderTagShadowSupport);
        }
    }
    // With no path of its own, a subshader with an always pass counts for vertex-lit and forward
    // (bits 0 and 2); hasLitPass stays false.
    if (pathMask == 0 && sawAlways)
        pathMask = 5;
    shadowCasterPass = FindShadowCasterPass();
    auto noShadows = tags.find(kShaderTagForceNoShadowCasting);
    if (noShadows != tags.end() && noShadows->second == kShaderTagTrue)
        castsShadows = false;
    // -1 remains both without a queue tag and with a name that does not parse.
    renderQueue = -1;
    auto queue = tags.find(kShaderTagQueue);
    if (queue != tags.end())
    {
        const char* name = GetShaderTagName(queue->second);
        int value = -1;
        if (ParseRenderQueue(name, value))
            renderQueue = value;
        else
        {
            EngineString message("Undefined Queue: '");
            message += name;
            message += "'";
            ErrorString(message.c_str());
        }
    }
}

bool SubShader::RemoveUnsupportedPasses()
{
    bool removedClass[6] = {};
    bool removedAny = false;
    // The index moves on only past a kept pass, since erasing brings the next one into slot i.
    for (size_t i = 0; i < m_Passes.size();)
    {
        Pass* pass = m_Passes[i];
        pass->UpdateLightMode();
        if (pass->IsSupported())
        {
            ++i;
            continue;
        }
        auto lightMode = pass->tags.find(kShaderTagLightMode);
        // Without a LightMode tag, or with one in the vertex range, an unsupported pass rules out
        // the whole subshader. Passes dropped before this return stay dropped.
        if (lightMode == pass->tags.end() ||
            (lightMode->second >= kShaderTagVertex && lightMode->second <= kShaderTagVertexLMRGBM))
            return false;
        removedClass[GetRenderingPathClass(pass->GetLightMode())] = true;
        pass->Release();
        m_Passes.erase(m_Passes.begin() + static_cast<std::ptrdiff_t>(i));
        removedAny = true;
    }
    // A class that lost one pass loses the rest too: if a mode 4 pass went, supported passes of
    // mode 5 go with it.
    for (size_t i = 0; i < m_Passes.size();)
    {
        Pass* pass = m_Passes[i];
        if (removedClass[GetRenderingPathClass(pass->GetLightMode())])
        {
            pass->Release();
            m_Passes.erase(m_Passes.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }
    if (removedAny && shadowCasterPass != -1)
        shadowCasterPass = FindShadowCasterPass();
    if (!m_Passes.empty())
        return true;
    PrintConsole("WARNING: Shader ");
    PrintConsole("Unsupported: '%s' - All passes removed\n", GetCurrentShaderName().c_str());
    return false;
}

// Gives the position of the first match in m_Passes, so the result holds only until the list
// changes.
int SubShader::FindShadowCasterPass() const
{
    for (size_t i = 0; i < m_Passes.size(); ++i)
    {
        auto lightMode = m_Passes[i]->tags.find(kShaderTagLightMode);
        if (lightMode != m_Passes[i]->tags.end() &&
            CompareStringNoCase(GetShaderTagName(lightMode->second), "SHADOWCASTER") == 0)
            return static_cast<int>(i);
    }
    return -1;
}
} // namespace Tintforge
