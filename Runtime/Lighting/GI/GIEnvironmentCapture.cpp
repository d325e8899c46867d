/*
 * Renders a skybox material into six square faces and converts them to linear floats for the GI
 * environment buffer. Each face is cleared, drawn with its own view and a shared 90-degree
 * projection, read back into one reused CPU image, and passed to ConvertEnvironmentFace with the
 * ambient intensity. The device frame, the temporary render texture and the previously active
 * target are managed around that loop, so an exit has to undo what was set up before it.
 */
#include "Runtime/Lighting/GI/GIEnvironmentCapture.h"

#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Lighting/Skybox/SkyboxRendering.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Gfx/GfxDevice/DeviceMatricesScope.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/GI/GIEnvironmentInputs.h"
#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
// The built-in main-light vectors the sky shader reads.
constexpr BuiltinShaderVectorParam kWorldSpaceLightPos0 = static_cast<BuiltinShaderVectorParam>(34);
constexpr BuiltinShaderVectorParam kLightColor0 = static_cast<BuiltinShaderVectorParam>(35);

// The view of each environment face: three basis vectors, used as rows.
constexpr float kFaceBases[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, // +X
    {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},   // -X
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // +Y
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   // -Y
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  // +Z
    {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  // -Z
};
// The sky cube's pass drawn for each environment face (the cube's faces run
// +z, -z, +x, -x, +y, -y).
constexpr int kCubeFaceOfEnvironmentFace[6] = {2, 3, 4, 5, 0, 1};

// Fills the upper 3 x 3 of an identity matrix, so the view has no translation and the camera stays
// at the origin. For face 0 the third row is (-1, 0, 0), which takes the world point (1, 0, 0) to
// view z = -1.
Matrix4x4f FaceView(int face)
{
    Matrix4x4f view = Matrix4x4f::identity;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            view.Get(row, column) = kFaceBases[face][row][column];
    return view;
}

// The sun's local -Z axis in world space, with w = 0 because it is a direction and not a position.
// Without a sun, or a game object on it, the unrotated (0, 0, -1) is used. SkyboxHash derives its
// direction the same way; keep the two in step, or the hash stops following what is drawn.
Vector4f SunDirection(const RenderSettings& settings)
{
    Vector3f direction(0.0f, 0.0f, -1.0f);
    if (Light* sun = settings.GetSun())
    {
        if (GameObject* object = sun->GetGameObjectPtr())
            direction = object->GetTransform().TransformDirection(direction);
    }
    return Vector4f(direction.x, direction.y, direction.z, 0.0f);
}
} // namespace

// The buffer must hold 6 x resolution x resolution x 4 floats. Faces are converted as they are
// read, so after a failure the earlier ones have already been overwritten.
bool CaptureGIEnvironmentFromSkybox(const RenderSettings& settings, Material& skybox, int resolution,
                                    float* buffer)
{
    if (buffer == nullptr || resolution <= 0 || !IsGfxDevice() || !GetGraphicsCaps().renderTextures)
        return false;
    GfxDevice& device = GetGfxDevice();
    // A frame is opened only when the caller is not inside one, and the flag makes the exits below
    // close just that frame and never the caller's.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    if (!device.IsValidState())
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }
    const bool halfFloats = GetGraphicsCaps().renderTextureFormatSupport[kRTFormatARGBHalf];
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    RenderTexture* target =
        buffers != nullptr ? buffers->GetTempBuffer(resolution, resolution, 0,
                                                    halfFloats ? kRTFormatARGBHalf : kRTFormatARGB32, 0, 0, 1)
                           : nullptr;
    if (target == nullptr)
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }
    RenderTexture* previousTarget = RenderTexture::GetActive();
    bool captured = true;
    {
        // The inner block ends the matrices' scope before the render target is switched back.
        DeviceMatricesScope matrices(device);
        RenderTexture::SetActive(target, 0, -1);
        device.SetUserBackfaceMode(true);
        Matrix4x4f projection;
        // 90 degrees at aspect 1 covers exactly one cube face, so the six views meet at their
        // edges without gaps or overlap.
        projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
        device.SetProjectionMatrix(projection);
        BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        values.GetVector(kWorldSpaceLightPos0) = SunDirection(settings);
        // The direction is supplied but the light colour is black, so whatever the shader
        // multiplies by this colour adds nothing.
        values.GetVector(kLightColor0) = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);

        // The image format follows the target's: float texels for the half-float target, bytes for
        // the 8-bit one. ConvertEnvironmentFace accepts just these two formats.
        PixelImage image(resolution, resolution, halfFloats ? kTexFormatARGBFloat : kTexFormatARGB32);
        Shader* shader = skybox.GetShader();
        // A material with six passes has one pass per cube face; any other is drawn as a sphere
        // with its shader, and without a shader the face keeps the clear colour.
        const bool sixSided = skybox.GetPassCount() == 6;
        for (int face = 0; face < 6 && captured; ++face)
        {
            device.SetViewMatrix(FaceView(face));
            device.SetWorldMatrix(Matrix4x4f::identity);
            device.Clear(kGfxClearAll, ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
            if (sixSided)
                DrawSkyboxFace(skybox, kCubeFaceOfEnvironmentFace[face]);
            else if (shader != nullptr)
                DrawSkyboxSphere(skybox, *shader);
            // A face that cannot be read would leave stale texels in the kit's
            // environment: the capture fails instead.
            captured = device.ReadbackImage(image, 0, 0, resolution, resolution, 0, 0);
            if (captured)
                ConvertEnvironmentFace(buffer, resolution, settings.m_AmbientIntensity, image, face);
        }
        device.SetUserBackfaceMode(false);
    }
    // The old target becomes active again before the temporary one goes back to the buffer
    // manager, so the active target is not a released texture.
    RenderTexture::SetActive(previousTarget);
    buffers->ReleaseTempBuffer(target);
    if (beganFrame)
        device.EndFrame();
    return captured;
}
