#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

EngineString GraphicsCaps::CheckGLVersionRequirement() const
{
    const int renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNone;
    const int major = gles.glMajorVersion, minor = gles.glMinorVersion;
    const int version = major * 10 + minor;
    const char* name = rendererName.c_str();
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x)
    {
        switch (gles.glLevel)
        {
        case 3:
        case 4:
            if (version > 30)
                return EngineString();
            return FormatString("OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports "
                                "OpenGL %i.%i",
                                name, major, minor);
        case 1:
            if (version > 19)
                return EngineString();
            return FormatString("OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports "
                                "OpenGL %i.%i",
                                name, major, minor);
        case 2:
            if (version == 0)
                return FormatString("Your GPU (%s) or driver doesn't support OpenGL ES 3", name);
            if (version > 29)
                return EngineString();
            return FormatString("OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports "
                                "OpenGL %i.%i",
                                name, major, minor);
        default:
            return EngineString();
        }
    }
    if (renderer == kGfxRendererOpenGLCore && version < 32)
        return FormatString(
            "OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i", name, major,
            minor);
    return EngineString();
}
