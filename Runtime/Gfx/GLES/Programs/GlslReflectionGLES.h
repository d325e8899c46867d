#pragma once

#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"

class CallLayerGLES;

// The engine's builtin parameter name for a GL-side name (the legacy matrix
// and light-source uniforms), the rest of a name that begins with
// "hlslcc_zcmp", or null when there is no translation.
const char* TranslateGLSLBuiltinName(const char* name);

// The fragment source as it is compiled at `level`: on OpenGL ES 2.0 a source
// that states a float precision gets the device's default precision line
// after its leading directive lines; other levels compile it unchanged.
EngineString PatchFragmentSourceGLES(const char* source, int level, bool hasFragmentHighPrecision);
// Patches for the current level and capabilities and compiles the result as a
// fragment shader (0 when no shader object could be created).
uint32_t CompileFragmentShaderGLES(CallLayerGLES& gl, const char* source);

// Fills `table` from the linked, current `program`: uniform blocks as constant
// buffers, values, matrices, textures (each sampler gets the next unit),
// atomic-counter buffer sizes and storage buffers. Array sizes above 99 are
// cut to 99 with an error.
void ReflectGLSLProgram(CallLayerGLES& gl, uint32_t program, GpuProgramParamTable& table,
                        PropertyNameIDSet* names);
