/*
 * Holds the one table of function pointers through which the camera core calls the libraries above
 * it, and reports a step whose slot is empty.
 */
#include "Runtime/Camera/CameraRenderHooks.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

CameraRenderHooks& GetCameraRenderHooks()
{
    // Built on first use, so start-up code may fill slots in whatever order it runs.
    static CameraRenderHooks s_Hooks;
    return s_Hooks;
}

void ReportMissingCameraRenderHook(const char* step)
{
    const EngineString message =
        FormatString("Camera: nothing is installed to %s; the step is skipped", step);
    ErrorStringOnce(message.c_str(), 0);
}

void RenderCameraThroughHooks(Camera& camera, CullResults& results, ShaderPassContext& passContext,
                              const CameraMatricesSnapshot* snapshot, int renderFlags)
{
    if (GetCameraRenderHooks().render != nullptr)
        GetCameraRenderHooks().render(camera, results, passContext, snapshot, renderFlags);
    else
        ReportMissingCameraRenderHook("render a camera");
}
