#include "Tools/SampleData/SkySceneParts.h"

#include "Runtime/Camera/Camera.h"
#include "managed/OrvexEngine/Camera.h"
#include "scripts/SpriteKit/CameraAnchor.h"
#include "scripts/SpriteKit/KitCamera.h"

namespace
{
// The native pixels of one interface unit.
constexpr float kSkyNativePixelsPerUnit =
    static_cast<float>(kSkyInterfaceNativeHeight) / (2.0f * kSkyInterfaceHalfHeight);
} // namespace

void FitSkyInterfaceToScreen(SkySceneContext& context)
{
    // The kit camera beside the interface camera gives it its projection:
    // the laid-out box fitted into the screen (its one rule takes any
    // screen, scales to fit and centres), the units' height as the box's
    // half height. The published extents are the screen's, for the anchors.
    GameObject& cameraObject = context.interfaceCamera->GetGameObject();
    auto& kit = context.scene.Script<sprite_kit::zorpCamera>(cameraObject);
    kit.dataVersion = sprite_kit::zorpCamera::currentVersion;
    kit.nativeWidth = kSkyInterfaceNativeWidth;
    kit.nativeHeight = kSkyInterfaceNativeHeight;
    kit.settings->projection = sprite_kit::zorpProjectionKind::OrthographicProjection;
    kit.settings->sizing = sprite_kit::zorpOrthoSizing::SizeByOrthoSize;
    kit.settings->orthoSize = kSkyInterfaceHalfHeight;
    kit.settings->origin = sprite_kit::zorpOrthoOrigin::OriginCenter;
}

void SkyScreenAnchor(SkySceneContext& context, GameObject& object, int32_t point, const Vector2f& offset)
{
    auto& anchor = context.scene.Script<sprite_kit::zorpCameraAnchor>(object);
    anchor.anchorPoint = point;
    anchor.anchorCamera = context.scene.Managed<OrvexEngine::Camera>(*context.interfaceCamera);
    anchor.offsetPixels =
        OrvexEngine::Vector2(offset.x * kSkyNativePixelsPerUnit, offset.y * kSkyNativePixelsPerUnit);
}
