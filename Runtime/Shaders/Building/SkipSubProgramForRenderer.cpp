/*
 * Matches the platform string of a SubProgram block against the renderer kind by substring search.
 * A kind with no case of its own keeps every block.
 */
#include "Runtime/Shaders/Building/ShaderBuilding.h"

#include <cstring>

#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

bool SkipSubProgramForRenderer(int rendererKind, const char* platform)
{
    if (platform == nullptr)
        return false;
    switch (rendererKind)
    {
    // These kinds accept several names, listed in the graphics caps. One match keeps the block; an
    // empty list skips it.
    case 8:
    case 11:
    case 17:
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        for (int i = 0; i < caps.gles.programPlatformNameCount; ++i)
            if (caps.gles.programPlatformNames[i] != nullptr &&
                std::strstr(platform, caps.gles.programPlatformNames[i]))
                return false;
        return true;
    }
    case 0:
        return std::strstr(platform, "opengl") == nullptr;
    case 1:
        return std::strstr(platform, "d3d9") == nullptr;
    // "d3d11" does not contain "d3d9", so a block for one is not taken for the other.
    case 2:
        return std::strstr(platform, "d3d11") == nullptr;
    case 3:
        return std::strstr(platform, "ps3") == nullptr;
    case 6:
        return std::strstr(platform, "xbox360") == nullptr;
    case 12:
        return std::strstr(platform, "psp2") == nullptr;
    case 13:
        return std::strstr(platform, "ps4") == nullptr;
    case 14:
        return std::strstr(platform, "xboxone") == nullptr;
    default:
        return false;
    }
}
