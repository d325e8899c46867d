#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Shaders/Errors/ShaderErrors.h"

class ShaderPropertySheet;

namespace Tintforge
{
class SubShader;
struct ParserShader;

// (dependency name, shader name) pairs a shader declares or records.
using ShaderDependencies = std::vector<std::pair<EngineString, EngineString>>;

// What rendering uses of a shader: its subshaders, fallback, dependencies and
// default property values. The least of it the shader builder needs; subshader
// choice and pass application belong to the shader runtime. Main thread.
class RuntimeShader
{
public:
    RuntimeShader() = default;
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;
    ~RuntimeShader();

    void ReserveSubShaders(size_t count) { subShaders.reserve(count); }
    // Appends copies of the fallback shader's subshaders; console lines when it
    // cannot be found or has no runtime shader.
    void ResolveFallback(const ParserShader& parsed, ShaderDependencies& dependencies, bool baked);
    // Deletes, last to first, the subshaders that cannot be used.
    void RemoveUnsupportedSubShaders();
    // Prepares the render-state properties of every pass and their first
    // device states from the default values.
    void PrepareShaderPassStates();
    // Chooses the active subshader and the per-render-path subshaders by
    // level of detail and reads the active one's tags.
    void PostLoad();
    // The value of a tag: of the active subshader only, or of the first
    // subshader that has it; -1 for none.
    int32_t FindTag(int32_t tagID, bool activeOnly) const;
    int GetRenderQueue(int subShaderIndex) const;
    // Device states for `key` in every pass (materials call it when their
    // values change).
    void EnsureRenderStates(uint32_t key, const ShaderPropertySheet* material,
                            const ShaderPropertySheet* global);
    SubShader* GetActiveSubShader() const
    {
        return activeSubShader >= 0 && activeSubShader < static_cast<int>(subShaders.size())
                   ? subShaders[static_cast<size_t>(activeSubShader)]
                   : nullptr;
    }
    // PostLoad under the name the shader object uses when its choice must be
    // made again (a LOD change, a reload).
    void UpdateSubShaderChoice() { PostLoad(); }
    int GetActiveSubShaderIndex() const { return activeSubShader < 0 ? 0 : activeSubShader; }
    int GetBatchingMode() const { return batchingMode; }

    int32_t renderPathSubShader[5] = {-1, -1, -1, -1, -1};
    int32_t activeSubShader = -1;
    int32_t renderQueue = 2000;
    int32_t lod = -1; // -1: the global maximum
    bool ignoreProjector = false;
    int32_t batchingMode = 0; // 0 normal, 1 disabled, 2 disabled while LOD fading
    bool lit = false;
    std::vector<int32_t> stateProperties;
    EngineString fallbackName;
    EngineString customEditorName;
    ShaderDependencies dependencies;
    ShaderPropertySheet* defaultProperties = nullptr; // one reference held
    std::vector<SubShader*> subShaders;
};

enum ShaderBatchingMode
{
    kBatchingNormal = 0,
    kBatchingDisabled = 1,
    kBatchingDisabledLodFading = 2,
};

// The level of detail shaders use when their own is -1.
int GetGlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int lod);

// Reports missing dependency shaders, removes unsupported subshaders and
// prepares the passes' render-state properties.
void ResolveDependencies(RuntimeShader& shader, ShaderDependencies& dependencies, bool baked,
                         ShaderErrors& errors);

// "Geometry+1" and the like; false when no queue name starts the text.
bool ParseRenderQueue(const char* text, int& queue);

// How a shader finds another shader by name: the shader objects install the
// finder; the answer is its runtime shader or null. With baked, only the
// recorded dependencies are searched; otherwise a found shader is recorded.
using ShaderFinder = const RuntimeShader* (*)(const char* name, bool* found);
void SetShaderFinder(ShaderFinder finder);
// The shader objects' lookup while they build: it takes over name lookups
// entirely (dependency lists and baking are theirs). Returns the one it replaced.
using ShaderDependencyFinder = const RuntimeShader* (*)(const char* name, bool baked, bool* found);
ShaderDependencyFinder SetShaderDependencyFinder(ShaderDependencyFinder finder);
const RuntimeShader* FindShaderDependency(const EngineString& name, ShaderDependencies& dependencies,
                                          bool baked, bool* found);
} // namespace Tintforge
