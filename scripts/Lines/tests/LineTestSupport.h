#pragma once

// Lines on the script world: builders of point and colour arrays, and a
// fixture that keeps the lines it makes reachable, destroys their objects and
// the line camera afterwards, and puts the kit's statics back.

#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/Lines/LineObject.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

class GameManager;
class ScriptMapper;
class Shader;

namespace line_test
{
using line_kit::EndCapKind;
using line_kit::LineJoin;
using line_kit::LineKind;
using line_kit::LineObject;
using OrvexEngine::Color;
using OrvexEngine::Color32;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
template <class E> using ArrayRef = zembla::Ref<zembla::Array<E>>;

ArrayRef<Vector3> Points3(std::initializer_list<Vector3> points);
ArrayRef<Vector2> Points2(std::initializer_list<Vector2> points);
// n points along x, 10 apart.
ArrayRef<Vector3> Row3(int32_t n);
ArrayRef<Vector2> Row2(int32_t n);
ArrayRef<Color> Colors(int32_t n, Color color = Color::get_white());
ArrayRef<Color> Colors(std::initializer_list<Color> colors);

bool SameColor32(Color32 a, Color32 b);

// The lines' screen: the engine's screen size in these tests.
constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;

class LineKitTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    script_world::ScriptWorld& World() { return *m_World; }

    // The application's line: 3D points, white, unjoined.
    zembla::Ref<LineObject> Line3D(const char* name, ArrayRef<Vector3> points,
                                   LineKind kind = LineKind::Strip, float width = 4.0f);
    zembla::Ref<LineObject> Line3D(const char* name, ArrayRef<Vector3> points, ArrayRef<Color> colors,
                                   LineKind kind, LineJoin join, float width = 4.0f,
                                   bool pointsObject = false);
    zembla::Ref<LineObject> Line2D(const char* name, ArrayRef<Vector2> points,
                                   LineKind kind = LineKind::Strip, LineJoin join = LineJoin::Unjoined,
                                   float width = 4.0f, bool pointsObject = false,
                                   ArrayRef<Color> colors = nullptr);
    // A camera on a new object at the origin looking along +z.
    OrvexEngine::Camera* NewCamera(const char* name);
    // A scene camera with the line camera over it; the scene camera is the 3D camera.
    OrvexEngine::Camera* SetUpCameras(bool orthographic = false);

    // Keeps the line reachable and has its objects destroyed with the test.
    zembla::Ref<LineObject> Keep(zembla::Ref<LineObject> line);
    // Destroys the kept lines' objects and the line camera now.
    void DestroyLines();
    // Destroys the line manager and the registry's bounds meshes; puts the
    // manager's and the registry's statics back.
    void ResetManagerAndRegistry();
    // Names the kit's line shader in a script mapper of the test's own, as a
    // build carries it: with its programs, or with programs of a kind the
    // device cannot run. Without it, lines without a material take the
    // shader made from the kit's text.
    void MapLineShader(bool runnable);
    // Destroys the default material (and a shader made for it), so that the
    // next line without a material makes it again.
    void ClearDefaultMaterial();

private:
    std::unique_ptr<script_world::ScriptWorld> m_World;
    ::ScriptMapper* m_Mapper = nullptr;
    ::GameManager* m_PreviousMapper = nullptr;
    ::Shader* m_MappedShader = nullptr;
};
} // namespace line_test
