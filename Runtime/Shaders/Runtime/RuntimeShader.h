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
    // Computes every subshader's facts, then picks the active subshader under
    // the LOD limit, the subshader of each rendering path, and the queue,
    // projector and batching choices from the active subshader's tags.
    void UpdateSubShaderChoice();

    int GetActiveSubShaderIndex() const { return activeSubShaderIndex; }
    int GetBatchingMode() const { return batchingMode; }

    EngineString fallbackName;
    EngineString customEditorName;
    ShaderDependencies dependencies;
    ShaderPropertySheet* defaultProperties = nullptr; // one reference held
    std::vector<SubShader*> subShaders;

    // -1: the global maximum LOD applies.
    int32_t maximumLOD = -1;
    int32_t activeSubShaderIndex = 0;
    int32_t pathSubShaderIndex[5] = {-1, -1, -1, -1, -1};
    int32_t queue = 2000;
    bool ignoreProjector = false;
    // From the "DisableBatching" tag: 0 allowed, 1 "True", 2 "LodFading".
    int32_t batchingMode = 0;
};

void ResolveDependencies(RuntimeShader& shader, ShaderDependencies& dependencies, bool baked, ShaderErrors& errors);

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
const RuntimeShader* FindShaderDependency(const EngineString& name, ShaderDependencies& dependencies, bool baked,
                                          bool* found);
} // namespace Tintforge
