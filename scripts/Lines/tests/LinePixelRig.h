#pragma once

// Lines drawn on the software rasteriser: the OpenGL ES device of the test
// context, the kit's built-in line shader from its GLSL ES 3 program blob, a
// square render texture as the target, a camera's cull and forward render
// loop into it and the pixels read back.

#include "scripts/Lines/tests/LineTestSupport.h"

#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"

#include <cstdint>
#include <vector>

class Camera;
class Material;
class RenderTexture;
class Shader;

namespace line_test
{
// The OpenGL ES device of the test context, driven outside the framework's
// own fixture of it.
class DeviceOwner : public GfxDeviceGLESTest
{
public:
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    GfxDeviceGLES* Device() const { return m_Device; }
    bool ES3() const { return m_ES3; }
    // Gives the device a back buffer (the screen a frame draws into) of
    // width x height pixels.
    void ResizeScreen(int width, int height);
};

class LinePixelTest : public LineKitTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The kit's line shader with its program blob, as a data file holds it.
    OrvexEngine::Material* LineMaterial();
    // A target of size x size (or width x height) pixels with a depth buffer.
    RenderTexture& Target(int size) { return Target(size, size); }
    RenderTexture& Target(int width, int height);
    // Culls with the camera and runs its forward render loop into the
    // target; the number of renderers it saw.
    size_t Render(::Camera& camera, RenderTexture& target);
    // RGBA rows from the bottom.
    std::vector<uint8_t> ReadBack(RenderTexture& target);
    bool ES3() const { return m_Owner.ES3(); }
    GfxDeviceGLES& Device() { return *m_Owner.Device(); }
    void ResizeScreen(int width, int height) { m_Owner.ResizeScreen(width, height); }

private:
    DeviceOwner m_Owner;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    RenderTexture* m_Target = nullptr;
    int m_TargetWidth = 0;
    int m_TargetHeight = 0;
};
} // namespace line_test
