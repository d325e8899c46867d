// The line camera, which renders only the kit's line layer over a scene
// camera and maps one world unit to one screen pixel at the depth where
// screen-space lines lie, and the 3D camera through which 3D lines are seen.

#include "scripts/Lines/LineObject.h"

#include "managed/OrvexEngine/Graphics.h"
#include "scripts/Lines/LineConstants.h"
#include "scripts/Lines/LineText.h"

namespace line_kit
{
using OrvexEngine::Camera;
using OrvexEngine::CameraClearFlags;
using OrvexEngine::Vector3;
using zembla::Ref;

// An override of 0 means that none is set, and the real screen size is used.
int32_t LineObject::GetScreenWidth()
{
    return screenWidthOverride != 0 ? screenWidthOverride : OrvexEngine::Screen::get_width();
}

int32_t LineObject::GetScreenHeight()
{
    return screenHeightOverride != 0 ? screenHeightOverride : OrvexEngine::Screen::get_height();
}

Ref<Camera> LineObject::SetUpLineCamera()
{
    return SetUpLineCamera(OrvexEngine::kCameraClearDepth, false);
}

Ref<Camera> LineObject::SetUpLineCamera(CameraClearFlags clearFlags, bool ortho)
{
    Ref<Camera> main = Camera::get_main();
    if (!OrvexEngine::Object::op_Implicit(main.Get()))
    {
        ReportError(kErrNoMainCamera);
        return nullptr;
    }
    return SetUpLineCamera(main, clearFlags, ortho);
}

Ref<Camera> LineObject::SetUpLineCamera(Ref<Camera> camera, CameraClearFlags clearFlags, bool ortho)
{
    // The camera is created once and survives scene loads; later calls only configure it again.
    if (!OrvexEngine::Object::op_Implicit(lineCamera.Get()))
    {
        OrvexEngine::GameObject* cameraObject = OrvexEngine::GameObject::New(kLineCameraName);
        lineCamera = cameraObject->AddComponent<Camera>();
        OrvexEngine::Object::DontDestroyOnLoad(cameraObject);
    }
    if (camera.IsNull())
        zembla::RaiseNullReferenceException();

    // One above the scene camera's depth, so the lines are rendered after the scene and over it.
    lineCamera->set_depth(camera->get_depth() + 1.0f);
    lineCamera->set_clearFlags(clearFlags);
    lineCamera->set_orthographic(ortho);
    orthographic = ortho;
    const int32_t halfWidth = GetScreenWidth() / 2;
    const int32_t halfHeight = GetScreenHeight() / 2;
    if (ortho)
    {
        lineCamera->set_orthographicSize(static_cast<float>(halfHeight));
        lineCamera->set_farClipPlane(101.1f);
        lineCamera->set_nearClipPlane(0.9f);
    }
    else
    {
        // At 90 degrees the view is as tall as twice the distance, so at a depth of half the
        // screen height one unit covers one pixel. The clip planes enclose just that depth: for a
        // height of 1080 they lie at about 539.9999 and 540.0101.
        lineCamera->set_fieldOfView(90.0f);
        lineCamera->set_farClipPlane(static_cast<float>(halfHeight) + 0.0101f);
        lineCamera->set_nearClipPlane(static_cast<float>(halfHeight) - 0.0001f);
    }
    OrvexEngine::Transform* transform = lineCamera->get_transform();
    // The half pixel puts whole coordinates on pixel centres: at 1920 by 1080 the camera stands at
    // (959.5, 539.5), and x runs from -0.5 to 1919.5.
    transform->set_position(
        Vector3(static_cast<float>(halfWidth) - 0.5f, static_cast<float>(halfHeight) - 0.5f, 0.0f));
    transform->set_eulerAngles(Vector3::get_zero());
    lineCamera->set_cullingMask(1 << lineLayer);
    lineCamera->set_backgroundColor(camera->get_backgroundColor());
    lineCamera->set_useOcclusionCulling(false);
    lineCamera->set_hdr(camera->get_hdr());
    // Takes the line layer away from the scene camera, which would otherwise draw the lines a
    // second time.
    camera->set_cullingMask(camera->get_cullingMask() & ~(1 << lineLayer));
    SelectCamera3D(camera);
    return lineCamera;
}

void LineObject::SelectCamera3D()
{
    Ref<Camera> main = Camera::get_main();
    if (!OrvexEngine::Object::op_Implicit(main.Get()))
    {
        ReportError(kErrNoMainCamera);
        return;
    }
    SelectCamera3D(main);
}

void LineObject::SelectCamera3D(Ref<Camera> camera)
{
    camera3DTransform = camera->get_transform();
    camera3D = camera;
    // Stores a position and angles that differ from the current ones, so that a comparison with
    // them finds the camera moved even if it stands still.
    lastCameraPosition = camera3DTransform->get_position() + Vector3::get_one();
    lastCameraAngles = camera3DTransform->get_eulerAngles() + Vector3::get_one();
}

// Needs a camera chosen by SelectCamera3D beforehand.
Vector3 LineObject::GetCamera3DPosition()
{
    return camera3DTransform->get_position();
}
} // namespace line_kit
