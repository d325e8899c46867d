#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"

// The device-side object of one compiled sub-program (one stage of one
// variant). Created through GfxDevice::CreateGpuProgram and destroyed
// through GfxDevice::DestroyGpuProgram.
class GpuProgram
{
public:
    GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;
    virtual ~GpuProgram() = default;

    // Applies the part of a value buffer that this program consumes and
    // answers the position after it.
    virtual const uint8_t* ApplyGpuProgram(const GpuProgramParamTable& table, const uint8_t* buffer) = 0;
    virtual bool IsSupported() const { return m_NotSupported == 0; }

    // 6: one program object carries the vertex and the fragment stage.
    int32_t m_Kind = -1;
    uint8_t m_NotSupported = 0;
    uint8_t m_SecondFlag = 0;
    int32_t m_ImplementationKind = 0;
};

// What a back end hands back while it creates a program. The caller moves the
// table and bindings out; whatever is still held is freed with the record.
struct CreateGpuProgramOutput
{
    GpuProgramParamTable* params = nullptr;
    VertexChannelBindings* channels = nullptr;
    PropertyNameIDSet* names = nullptr; // the caller's, not owned
    const char* shaderName = nullptr;

    CreateGpuProgramOutput() = default;
    CreateGpuProgramOutput(const CreateGpuProgramOutput&) = delete;
    CreateGpuProgramOutput& operator=(const CreateGpuProgramOutput&) = delete;
    ~CreateGpuProgramOutput()
    {
        delete params;
        delete channels;
    }
};

// Program creation by program type on a renderer (see the table in
// GpuProgramCreation.cpp). Answers null when the renderer or GL level does not
// fit, and logs an error for unknown types.
GpuProgram* CreateGpuProgram(int renderer, int programType, const uint8_t* code, size_t codeSize,
                             CreateGpuProgramOutput& output);
// 0 when the current device could create programs of the type, 1 otherwise.
// The null device (renderer 4) takes every type.
int IsGpuProgramTypeUsable(int programType);

// The back ends' program constructors; null while a back end is not part of
// the build. Tests may replace them.
struct GpuProgramFactoryHooks
{
    GpuProgram* (*createGLSL)(int mode, const uint8_t* code, size_t codeSize,
                              CreateGpuProgramOutput& output) = nullptr;
    GpuProgram* (*createMetal)(int programType, const uint8_t* code, size_t codeSize) = nullptr;
};
GpuProgramFactoryHooks& GetGpuProgramFactoryHooks();
