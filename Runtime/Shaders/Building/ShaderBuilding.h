#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Shaders/Errors/ShaderErrors.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"

// Turning a shader text into the runtime shader rendering uses. Main thread.

namespace Tintforge
{
class Pass;
class Program;
class SubProgram;
class SubShader;
struct ShaderState;

// What the builder asks of the shader object it builds for: its name and
// instance ID for messages, whether it belongs to a file, and the entries of
// its compiled-program data. The shader object implements it.
class ShaderBuildSource
{
public:
    virtual ~ShaderBuildSource() = default;
    virtual const char* GetShaderName() const = 0;
    virtual int32_t GetShaderInstanceID() const = 0;
    virtual bool IsShaderPersistent() const = 0;
    // False when the index names no entry.
    virtual bool GetSubProgramBlobEntry(int32_t index, const uint8_t** data, size_t* size) const = 0;
};

struct RuntimeShaderDeleter
{
    void operator()(RuntimeShader* shader) const;
};
using RuntimeShaderPtr = std::unique_ptr<RuntimeShader, RuntimeShaderDeleter>;

RuntimeShaderPtr BuildRuntimeShaderFromText(const char* text, size_t length, ShaderDependencies& dependencies,
                                            int baked, ParserShaderPtr& outParsed, ShaderErrors& errors,
                                            int rendererKind, const ShaderBuildSource* shaderObject);
RuntimeShaderPtr CreateRuntimeShader(const ParserShader& parsed, ShaderDependencies& dependencies, int baked,
                                     ShaderErrors& errors, const ShaderBuildSource* shaderObject);
// Null when a use pass adds no pass.
SubShader* CreateSubShader(const ParserSubShader& parsed, ShaderDependencies& dependencies, int baked,
                           ShaderErrors& errors, const ShaderBuildSource* shaderObject);
// Null for a pass the device cannot take (deferred-shading passes).
Pass* CreateNormalPass(const ParserPass& parsed, ShaderDependencies& dependencies,
                       const ShaderBuildSource* shaderObject);
Pass* CreateGrabPass(const ParserGrabPass& parsed);
void ConvertRenderState(const ParserState& parsed, ShaderState& state, PropertyNameIDSet& idSet);
Program* CreateProgram(const ParserProgram& parsed, int type, int32_t gpuProgramID, PropertyNameIDSet& idSet,
                       const ShaderBuildSource* shaderObject);
SubProgram* CreateSubProgramFromParsed(const ParsedSubProgram& record, PropertyNameIDSet& idSet,
                                       const ShaderBuildSource* shaderObject);
bool CheckSubProgramType(int programType, const ShaderBuildSource* shaderObject);
} // namespace Tintforge

// Whether a SubProgram block written for `platform` is left out on a device
// of the renderer kind; a block without a platform string is always kept.
bool SkipSubProgramForRenderer(int rendererKind, const char* platform);
