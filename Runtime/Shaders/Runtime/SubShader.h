#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Shaders/Parser/ShaderTags.h"

namespace Tintforge
{
class Pass;

enum RenderingPathClass
{
    kPathVertexLit = 0,
    kPathVertexLitLightmaps = 1,
    kPathForward = 2,
    kPathLegacyDeferred = 3,
    kPathDeferred = 4,
    kPathNone = 5,
};

// The rendering-path class of a pass light mode.
int GetRenderingPathClass(int lightMode);

// One alternative implementation of a runtime shader: passes, tags, LOD and
// facts about its passes that subshader choice uses. Main thread.
class SubShader
{
public:
    SubShader() = default;
    // The passes (references raised), tags, LOD, casts-shadows flag and
    // shadow-caster index of another subshader; the computed facts are clear.
    SubShader(const SubShader& other);
    SubShader& operator=(const SubShader&) = delete;
    ~SubShader();

    // Takes over the caller's reference.
    void AddPass(Pass* pass);
    void CollectPassesByName(const char* name, std::vector<Pass*>& into) const;
    void ComputeInfo();
    // False when the subshader cannot be used.
    bool RemoveUnsupportedPasses();
    int FindShadowCasterPass() const;

    int GetPassCount() const { return static_cast<int>(m_Passes.size()); }
    Pass* GetPass(int index) const { return m_Passes[index]; }

    ShaderTagMap tags;
    int32_t lod = 0;
    uint32_t pathMask = 0;
    bool hasForwardAddPass = false;
    bool forwardAddSupportsShadows = false;
    bool hasLitPass = false;
    bool castsShadows = true;
    int32_t shadowCasterPass = -1;
    int32_t renderQueue = -1;

private:
    std::vector<Pass*> m_Passes;
};
} // namespace Tintforge
