/*
 * Builds the surroundings the line tests run in and takes them down again. SetUp installs a screen
 * of constant size, then makes the script world, the managed list of lines and a default material.
 * The line builders pass what they make through Keep, and TearDown walks that list to destroy the
 * objects behind the lines. The kit holds much of its state in statics, which would carry over
 * into the next test, so TearDown also puts those back, in an order that follows who still uses
 * what.
 */
#include "scripts/Lines/tests/LineTestSupport.h"

#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"
#include "Tools/SampleData/LineShaderData.h"
#include "scripts/Lines/LineConstants.h"
#include "scripts/Lines/LineManager.h"
#include "scripts/Lines/LineRegistry.h"

namespace line_test
{
using zembla::Array;
using zembla::Ref;
using zembla::String;

namespace
{
// Gives the engine the same 640 x 480 whatever display the tests run on, so that expected
// coordinates can be written as constants.
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kScreenWidth; }
    int GetHeight() const override { return kScreenHeight; }
};

// The lines of the running test, in a managed array so that the collector sees them.
Ref<Array<Ref<LineObject>>> s_Lines;
// Entries of s_Lines below this count are in use; those above it are spare room.
int32_t s_LineCount = 0;

// Keeps the order of the list. An empty list gives an array of length 0, not a null reference.
template <class E> ArrayRef<E> ArrayOf(std::initializer_list<E> items)
{
    ArrayRef<E> array = Array<E>::New(static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (const E& item : items)
        (*array)[i++] = item;
    return array;
}
} // namespace

ArrayRef<Vector3> Points3(std::initializer_list<Vector3> points)
{
    return ArrayOf(points);
}

ArrayRef<Vector2> Points2(std::initializer_list<Vector2> points)
{
    return ArrayOf(points);
}

// The points lie at z = 10, in front of a camera from NewCamera: Row3(3) is (0, 0, 10), (10, 0,
// 10), (20, 0, 10).
ArrayRef<Vector3> Row3(int32_t n)
{
    ArrayRef<Vector3> points = Array<Vector3>::New(n);
    for (int32_t i = 0; i < n; ++i)
        (*points)[i] = Vector3(10.0f * static_cast<float>(i), 0.0f, 10.0f);
    return points;
}

// The row lies at y = 20, so an upper corner at 20 plus the half width can be read off directly.
ArrayRef<Vector2> Row2(int32_t n)
{
    ArrayRef<Vector2> points = Array<Vector2>::New(n);
    for (int32_t i = 0; i < n; ++i)
        (*points)[i] = Vector2(10.0f * static_cast<float>(i), 20.0f);
    return points;
}

ArrayRef<Color> Colors(int32_t n, Color color)
{
    ArrayRef<Color> colors = Array<Color>::New(n);
    for (Color& c : *colors)
        c = color;
    return colors;
}

ArrayRef<Color> Colors(std::initializer_list<Color> colors)
{
    return ArrayOf(colors);
}

bool SameColor32(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

void LineKitTest::SetUp()
{
    // Installed first, so that the world keeps it.
    SetScreenManager(new FixedScreen);
    m_World = std::make_unique<script_world::ScriptWorld>();
    // Starting room only; Keep doubles the array when it is full.
    s_Lines = Array<Ref<LineObject>>::New(64);
    s_LineCount = 0;
    // The default material as a process that carries no line shader has it
    // after its first line (which reported then that lines without a
    // material cannot draw): most tests build such lines in a world that
    // draws nothing. The tests of the default itself clear it first.
    LineObject::defaultMaterial =
        zembla::New<OrvexEngine::Material>(String::FromUtf8(line_kit::kLineShaderText).Get());
}

void LineKitTest::ClearDefaultMaterial()
{
    using OrvexEngine::Object;
    if (Object::op_Implicit(LineObject::defaultMaterial.Get()))
    {
        // Fetched while the material still exists, since it cannot be asked for its shader once
        // destroyed.
        zembla::Ref<OrvexEngine::Shader> shader = LineObject::defaultMaterial->get_shader();
        Object::DestroyImmediate(LineObject::defaultMaterial.Get());
        // The mapped shader belongs to the fixture, which destroys it in MapLineShader or
        // TearDown. Destroying it here as well would free it twice, so the native objects are
        // compared first.
        if (Object::op_Implicit(shader.Get()) && shader->GetCachedPtr() != m_MappedShader)
            Object::DestroyImmediate(shader.Get());
    }
    LineObject::defaultMaterial = nullptr;
}

void LineKitTest::MapLineShader(bool runnable)
{
    // The next line without a material makes the default from the mapped shader.
    ClearDefaultMaterial();
    // On a second call in one test the earlier shader goes, and only after the default material
    // that may be using it.
    if (m_MappedShader != nullptr)
        DestroyObjectImmediate(m_MappedShader, 0);
    // The shader as the sample Data carries it; unrunnable, its programs are
    // the other platform's.
    ShaderFixture fixture = MakeLineShaderFixture(1);
    if (!runnable)
    {
        // Only the program entries are replaced. The rest of the fixture stays as it is, so the
        // shader is still produced and found by its name, and the failure comes from its programs
        // alone.
        GpuProgramBlobDescription program;
        program.programType = 23;
        program.code = line_kit::kLineProgramCode;
        program.bindings = {{0, 0}, {2, 1}};
        fixture.entries = {GpuProgramBlobWriter::Write(program), GpuProgramBlobWriter::Write(program)};
    }
    m_MappedShader = ProduceShaderFromRecord(WriteShaderRecord(fixture));
    // Done once per test. A second pass would store the test's own mapper as the previous one, and
    // TearDown would then put a destroyed object back into the slot.
    if (m_Mapper == nullptr)
    {
        m_Mapper = static_cast<ScriptMapper*>(
            AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
        m_PreviousMapper = GetGameManagerTable().managers[kScriptMapperSlot];
        SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
    }
    m_Mapper->AddShader(*m_MappedShader, line_kit::kLineShaderName);
}

// May run in the middle of a test and again from TearDown: the count goes back to zero, so no line
// is visited twice.
void LineKitTest::DestroyLines()
{
    using OrvexEngine::Object;
    for (int32_t i = 0; i < s_LineCount; ++i)
    {
        LineObject* line = (*s_Lines)[i].Get();
        // The test may have destroyed the object already, so each one is checked first. The mesh
        // is destroyed separately, as it is an object of its own and not a component that goes
        // with the game object.
        if (Object::op_Implicit(line->lineGameObject.Get()))
            Object::DestroyImmediate(line->lineGameObject.Get());
        if (Object::op_Implicit(line->mesh.Get()))
            Object::DestroyImmediate(line->mesh.Get());
    }
    s_LineCount = 0;
    // Destroys the whole game object, and the camera component with it.
    if (Object::op_Implicit(LineObject::lineCamera.Get()))
        Object::DestroyImmediate(LineObject::lineCamera->get_gameObject());
}

void LineKitTest::TearDown()
{
    using OrvexEngine::Object;
    DestroyLines();
    // Lets the collector have the lines. It has to follow DestroyLines, which reads them from this
    // array.
    s_Lines = nullptr;
    // The default material and the shader made for it (when not the mapped
    // one) go with the test.
    ClearDefaultMaterial();
    if (m_Mapper != nullptr)
    {
        // The slot gets its earlier manager back before the test's mapper is destroyed, so it does
        // not point at a dead object in between.
        SetGameManagerInSlot(kScriptMapperSlot, m_PreviousMapper);
        DestroyObjectImmediate(m_Mapper, 0);
        m_Mapper = nullptr;
    }
    // Comes after ClearDefaultMaterial, because the default material may be built on this shader.
    if (m_MappedShader != nullptr)
        DestroyObjectImmediate(m_MappedShader, 0);
    m_MappedShader = nullptr;
    // The static constructor's values.
    LineObject::thinWhenWidthOne = false;
    LineObject::thinPointsWhenWidthOne = false;
    LineObject::anyLineBuilt = false;
    LineObject::lineCamera = nullptr;
    LineObject::camera3DTransform = nullptr;
    LineObject::camera3D = nullptr;
    LineObject::lastCameraPosition = Vector3::get_zero();
    LineObject::lastCameraAngles = Vector3::get_zero();
    LineObject::lineLayer = 31;
    LineObject::layer3D = 0;
    LineObject::currentZ = 0.0f;
    LineObject::orthographic = false;
    LineObject::errorRaised = false;
    LineObject::screenWidthOverride = 0;
    LineObject::screenHeightOverride = 0;
    // The collection itself stays and is only emptied, and a null one is left alone.
    if (!LineObject::endCaps.IsNull())
        LineObject::endCaps->Clear();
    // The world's objects go first: the controls on them unregister their lines.
    m_World.reset();
    // Has to follow the world: controls destroyed with it still unregister their lines, which
    // needs the manager and the registry in place.
    ResetManagerAndRegistry();
    SetScreenManager(nullptr);
}

void LineKitTest::ResetManagerAndRegistry()
{
    using line_kit::LineManager;
    using line_kit::LineRegistry;
    using OrvexEngine::Object;
    if (Object::op_Implicit(LineObject::manager.Get()))
        Object::DestroyImmediate(LineObject::manager->get_gameObject());
    // Reference and flag are put back together, so the flag does not claim a manager that is gone.
    LineObject::manager = nullptr;
    LineObject::managerCreated = false;
    LineManager::managedLines = nullptr;
    LineManager::managedTransforms = nullptr;
    LineManager::managedLineCount = 0;
    if (!LineRegistry::boundsMeshes.IsNull())
    {
        // The meshes are reached through this collection, so they are destroyed before the
        // reference to it is dropped below.
        for (int32_t i = 0; i < LineRegistry::boundsMeshes->get_Count(); ++i)
        {
            OrvexEngine::Mesh* mesh = (*LineRegistry::boundsMeshes->_values)[i].Get();
            if (Object::op_Implicit(mesh))
                Object::DestroyImmediate(mesh);
        }
    }
    LineRegistry::boundsMeshes = nullptr;
    LineRegistry::staticLines = nullptr;
    LineRegistry::staticLineIndices = nullptr;
    LineRegistry::anchoredLines = nullptr;
    LineRegistry::anchoredLineIndices = nullptr;
    LineRegistry::brightnessTransforms = nullptr;
    LineRegistry::brightnessLines = nullptr;
    LineRegistry::brightnessSteps = nullptr;
    LineRegistry::brightnessBaseColors = nullptr;
    LineRegistry::brightnessIndices = nullptr;
    LineRegistry::dimColor = Color(0, 0, 0, 0);
    // Comes last, since the assignments above would wipe out what it sets up.
    LineRegistry::InitializeDefaults();
}

// Works only between SetUp and TearDown, while s_Lines exists. A full array is copied into one of
// twice the length, 64 to 128, and the same line is returned so that the call can wrap a
// constructor.
Ref<LineObject> LineKitTest::Keep(Ref<LineObject> line)
{
    if (s_LineCount == s_Lines->Length())
    {
        Ref<Array<Ref<LineObject>>> grown = Array<Ref<LineObject>>::New(2 * s_LineCount);
        for (int32_t i = 0; i < s_LineCount; ++i)
            (*grown)[i] = (*s_Lines)[i];
        s_Lines = grown;
    }
    (*s_Lines)[s_LineCount++] = line;
    return line;
}

Ref<LineObject> LineKitTest::Line3D(const char* name, ArrayRef<Vector3> points, LineKind kind, float width)
{
    return Keep(
        zembla::New<LineObject>(String::FromUtf8(name), points, Ref<OrvexEngine::Material>(), width, kind));
}

Ref<LineObject> LineKitTest::Line3D(const char* name, ArrayRef<Vector3> points, ArrayRef<Color> colors,
                                    LineKind kind, LineJoin join, float width, bool pointsObject)
{
    return Keep(zembla::New<LineObject>(String::FromUtf8(name), points, colors, Ref<OrvexEngine::Material>(),
                                        width, kind, join, pointsObject));
}

Ref<LineObject> LineKitTest::Line2D(const char* name, ArrayRef<Vector2> points, LineKind kind, LineJoin join,
                                    float width, bool pointsObject, ArrayRef<Color> colors)
{
    // Null points get no colours made for them and reach the constructor as they are, since there
    // is no length to count from.
    if (colors.IsNull() && !points.IsNull())
    {
        const int32_t n = points->Length();
        // One colour per dot for a points object, otherwise one per segment: 5 points make 4 in a
        // strip and 2 as separate segments, where the odd point is left over. The test for n > 0
        // keeps an empty strip from asking for -1 colours.
        colors = Colors(pointsObject ? n : (kind == LineKind::Strip ? (n > 0 ? n - 1 : 0) : n / 2));
    }
    return Keep(zembla::New<LineObject>(String::FromUtf8(name), points, colors, Ref<OrvexEngine::Material>(),
                                        width, kind, join, pointsObject));
}

OrvexEngine::Camera* LineKitTest::NewCamera(const char* name)
{
    OrvexEngine::GameObject* object = World().NewObject(name);
    return object->AddComponent<OrvexEngine::Camera>();
}

// Returns the scene camera. The line camera made over it is found in LineObject::lineCamera and is
// destroyed by DestroyLines.
OrvexEngine::Camera* LineKitTest::SetUpCameras(bool orthographic)
{
    OrvexEngine::Camera* scene = NewCamera("Scene");
    LineObject::SetUpLineCamera(scene, OrvexEngine::kCameraClearDepth, orthographic);
    return scene;
}
} // namespace line_test
