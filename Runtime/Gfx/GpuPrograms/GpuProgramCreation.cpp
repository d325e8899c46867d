/*
 * Decides which program types a renderer can take and passes the code on to the back end that
 * builds them. Fit sorts a type into fitting, not fitting or unrecognised from the renderer and
 * the GL level in the graphics caps. Creation and the usability query both rest on that answer,
 * and creation then calls a replaceable hook, so a back end that set none yields null.
 */
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

namespace
{
bool IsGLRenderer(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

bool LevelIn(int level, int low, int high)
{
    return level >= low && level <= high;
}

enum ProgramTypeFit
{
    kFits,
    kDoesNotFit,
    kUnrecognised,
};

// Programs of types 2 to 8 are GLSL of the mode with the type's number, 23
// and 24 Metal; 1 and 9 to 22 are never created.
ProgramTypeFit Fit(int renderer, int programType)
{
    if (programType <= 0 || programType >= 25)
        return kUnrecognised;
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    int level = gles.glLevel;
    bool gl = IsGLRenderer(renderer);
    bool fits = false;
    // Types 2 to 5 accept either a level range or a compatibility flag, types 6 to 8 a level range
    // alone. On a GL renderer at level 9, types 6 and 7 fit, type 8 does not, and type 5 fits only
    // with hasES2Compatibility.
    switch (programType)
    {
    case 2:
        fits = gl && (level == 4 || gles.hasES31Compatibility);
        break;
    case 3:
        fits = gl && (LevelIn(level, 3, 4) || gles.hasES31Compatibility);
        break;
    case 4:
        fits = gl && (LevelIn(level, 2, 4) || gles.hasES3Compatibility);
        break;
    case 5:
        fits = gl && (LevelIn(level, 1, 4) || gles.hasES2Compatibility);
        break;
    case 6:
        fits = gl && LevelIn(level, 6, 13);
        break;
    case 7:
        fits = gl && LevelIn(level, 9, 13);
        break;
    case 8:
        fits = gl && LevelIn(level, 11, 13);
        break;
    case 23:
    case 24:
        fits = renderer == kGfxRendererMetal;
        break;
    default:
        fits = false;
        break;
    }
    return fits ? kFits : kDoesNotFit;
}
} // namespace

GpuProgramFactoryHooks& GetGpuProgramFactoryHooks()
{
    static GpuProgramFactoryHooks hooks;
    return hooks;
}

GpuProgram* CreateGpuProgram(int renderer, int programType, const uint8_t* code, size_t codeSize,
                             CreateGpuProgramOutput& output)
{
    switch (Fit(renderer, programType))
    {
    case kUnrecognised:
        ErrorString("GpuProgram creation error: shader program type is unrecognised. You might have a "
                    "precompiled shader asset from an old Orvex version.");
        return nullptr;
    case kDoesNotFit:
        return nullptr;
    case kFits:
        break;
    }
    const GpuProgramFactoryHooks& hooks = GetGpuProgramFactoryHooks();
    // The Metal hook gets no output record, so the caller finds its table and bindings as they
    // were passed in.
    if (programType == 23 || programType == 24)
        return hooks.createMetal != nullptr ? hooks.createMetal(programType, code, codeSize) : nullptr;
    return hooks.createGLSL != nullptr ? hooks.createGLSL(programType, code, codeSize, output) : nullptr;
}

int IsGpuProgramTypeUsable(int programType)
{
    int renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNone;
    // Answered before Fit is asked, whose cases cover the GL renderers and Metal alone.
    if (renderer == kGfxRendererUnsupported)
        return 0;
    return Fit(renderer, programType) == kDoesNotFit ? 1 : 0;
}
