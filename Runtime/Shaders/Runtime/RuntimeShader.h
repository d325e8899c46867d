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

    EngineString fallbackName;
    EngineString customEditorName;
    ShaderDependencies dependencies;
    ShaderPropertySheet* defaultProperties = nullptr; // one reference held
    std::vector<SubShader*> subShaders;
};

void ResolveDependencies(RuntimeShader& shader, ShaderDependencies& dependencies, bool baked, ShaderErrors& errors);

// "Geometry+1" and the like; false when no queue name starts the text.
bool ParseRenderQueue(const char* text, int& queue);

// How a shader finds another shader by name: the shader objects install the
// finder; the answer is its runtime shader or null. With baked, only the
// recorded dependencies are searched; otherwise a found shader is recorded.
using ShaderFinder = const RuntimeShader* (*)(const char* name, bool* found);
void SetShaderFinder(ShaderFinder finder);
const RuntimeShader* FindShaderDependency(const EngineString& name, ShaderDependencies& dependencies, bool baked,
                                          bool* found);
} // namespace Tintforge
