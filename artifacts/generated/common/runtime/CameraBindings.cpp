// Native side of the camera registry's bindings: the core keeps no camera
// lists yet, so the count is 0 and nothing is written into the array. The
// per-camera members are registered with the camera component.

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "managed/OrvexEngine/Camera.h"

namespace OrvexEngine
{
namespace
{
ORVEX_NATIVE_BINDING(Camera_get_allCamerasCount, int32_t (*)());
ORVEX_NATIVE_BINDING(Camera_GetAllCameras, int32_t (*)(zembla::Array<zembla::Ref<Camera>>*));

int32_t Camera_get_allCamerasCount_Custom()
{
    return 0;
}

int32_t Camera_GetAllCameras_Custom(zembla::Array<zembla::Ref<Camera>>* cameras)
{
    if (cameras == nullptr)
        RaiseNullReferenceExceptionFormat("(null)");
    return 0;
}
} // namespace

void RegisterCameraBindings()
{
    RegisterNativeBinding<Camera_get_allCamerasCount>("OrvexEngine.Camera::get_allCamerasCount()",
                                                      &Camera_get_allCamerasCount_Custom);
    RegisterNativeBinding<Camera_GetAllCameras>("OrvexEngine.Camera::GetAllCameras(OrvexEngine.Camera[])",
                                                &Camera_GetAllCameras_Custom);
}
} // namespace OrvexEngine
