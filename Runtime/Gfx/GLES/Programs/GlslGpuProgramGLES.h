#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Gfx/GLES/Programs/UniformCacheGLES.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"

class CallLayerGLES;

// The program kind a GLSL program stores: one GL program object carries the
// vertex and the fragment stage. It is not a program type: programs are
// created by the type table (type 4 for GLSL ES 3.00 code, 5 for ES 2.0
// code, 6 to 8 for desktop core code) and all of them store this kind.
constexpr int32_t kGpuProgramKindGLSL = 6;

// Stage slots of a GLSL program.
enum GlslStageSlot
{
    kGlslSlotVertex = 1,
    kGlslSlotFragment = 2,
    kGlslSlotGeometry = 3,
    kGlslSlotTessControl = 4,
    kGlslSlotTessEvaluation = 5,
    kGlslSlotCount = 6,
};

// One linked GL program built from the combined GLSL text of a sub-program:
// the text is split into stages by its "#ifdef VERTEX" ... sections, each
// stage compiled, the attributes bound to the engine's locations, the
// program linked and reflected into the sub-program's parameter table. A
// program that cannot be used is kept and reports unsupported.
//
// Created, used and destroyed on the thread that owns the GL context, through
// the call layer current there.
class GlslGpuProgramGLES : public GpuProgram
{
public:
    // Takes the parameter table and channel bindings of `output` (creating
    // them when absent), the name set and the shader name for messages.
    GlslGpuProgramGLES(const char* text, size_t length, CreateGpuProgramOutput& output);
    ~GlslGpuProgramGLES() override;

    const uint8_t* ApplyGpuProgram(const GpuProgramParamTable& table, const uint8_t* buffer) override;

    uint32_t program() const { return m_Program; }
    uint32_t shader(int slot) const { return m_Shaders[slot]; }
    bool hasStage(int slot) const { return m_HasStage[slot]; }
    // Engine topology of the geometry stage's input: 0 triangles, 1 strip,
    // 3 lines, 4 line strip, 5 points.
    int geometryInputTopology() const { return m_GeometryInputTopology; }
    int patchSize() const { return m_PatchSize; }
    UniformCacheGLES& uniformCache() { return m_UniformCache; }

private:
    bool Build(const char* text, size_t length, VertexChannelBindings& bindings);
    bool CompileAndLink(const EngineString (&sources)[kGlslSlotCount], VertexChannelBindings& bindings);
    void BindAttributeLocations(const EngineString& vertexSource, VertexChannelBindings& bindings);
    void Reflect(GpuProgramParamTable& table, PropertyNameIDSet* names);

    UniformCacheGLES m_UniformCache;
    uint32_t m_Shaders[kGlslSlotCount] = {};
    bool m_HasStage[kGlslSlotCount] = {};
    uint32_t m_Program = 0;
    int m_GeometryInputTopology = 0;
    int m_PatchSize = 0;
};

// The program constructor of the OpenGL ES back end for CreateGpuProgram.
GpuProgram* CreateGlslGpuProgramGLES(int mode, const uint8_t* code, size_t codeSize,
                                     CreateGpuProgramOutput& output);
// Makes CreateGpuProgram build GLSL programs through this back end.
void RegisterGpuProgramFactoryGLES();
