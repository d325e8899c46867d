// Scripts' Camera, Display, RectOffset and the camera callbacks the core
// fires while it culls and renders.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Zembla/ClassBuilder.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/iOS/Shell/RenderingEntries.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Display.h"
#include "managed/OrvexEngine/RectOffset.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

using OrvexEngine::Vector3;
using zembla::Ref;

namespace
{
// Gives the pixel tests a fixed size to calculate with, whatever screen the machine has.
class FixedScreen : public ScreenManager
{
public:
    FixedScreen(int width, int height) : m_Width(width), m_Height(height) {}
    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }

private:
    int m_Width;
    int m_Height;
};

class CameraBindingTest : public ::testing::Test
{
protected:
    // With a width of 996, a tenth is 99.6, which shows rounding, and the middle is 498.
    void SetUp() override { SetScreenManager(new FixedScreen(996, 500)); }
    void TearDown() override
    {
        // The cameras are destroyed while the screen manager is still set; only then is it taken
        // away.
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        SetScreenManager(nullptr);
    }
    ::Camera& Make()
    {
        GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Objects.push_back(&object);
        // Components stand in the order of the names above: "Transform" is 0 and "Camera" is 1.
        return *static_cast<::Camera*>(&object.GetComponentAtIndex(1));
    }
    static OrvexEngine::Camera* Wrap(::Camera& camera)
    {
        // The cast is unchecked. It holds because the wrapper was made for a native camera.
        return reinterpret_cast<OrvexEngine::Camera*>(ScriptingWrapperFor(&camera));
    }
    // A test that destroys an object itself has to call this first, or TearDown would destroy the
    // same pointer again.
    void Forget(GameObject* object) { std::erase(m_Objects, object); }

private:
    std::vector<GameObject*> m_Objects;
};

TEST_F(CameraBindingTest, GetAllCamerasFillsOnlyTheCountAndRefusesShortArrays)
{
    ::Camera& a = Make();
    ::Camera& b = Make();
    // Asked for rather than assumed to be 2, so the test still holds if other cameras exist.
    const int32_t count = OrvexEngine::Camera::get_allCamerasCount();
    ASSERT_GE(count, 2);

    auto exact = zembla::Array<Ref<OrvexEngine::Camera>>::New(count);
    EXPECT_EQ(OrvexEngine::Camera::GetAllCameras(exact.Get()), count);
    std::vector<void*> found;
    // The two cameras are looked up anywhere in the array, so the test does not depend on the
    // order of the list.
    for (const Ref<OrvexEngine::Camera>& camera : *exact)
        found.push_back(camera.Get());
    EXPECT_NE(std::find(found.begin(), found.end(), static_cast<void*>(Wrap(a))), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), static_cast<void*>(Wrap(b))), found.end());

    // The count is at least 2, so this array has at least one element and Data()[0] below can be
    // read.
    auto shorter = zembla::Array<Ref<OrvexEngine::Camera>>::New(count - 1);
    auto [name, message] =
        OrvexEngine::testing::RaisedException([&] { OrvexEngine::Camera::GetAllCameras(shorter.Get()); });
    EXPECT_EQ(name, "System.ArgumentException");
    EXPECT_EQ(message, "Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                       "Camera.allCamerasCount to get the needed size.");
    EXPECT_TRUE(shorter->Data()[0].IsNull()) << "nothing is written";

    // Two elements too many: the return value is still the number of cameras, and the element
    // after the last camera stays null.
    auto longer = zembla::Array<Ref<OrvexEngine::Camera>>::New(count + 2);
    EXPECT_EQ(OrvexEngine::Camera::GetAllCameras(longer.Get()), count);
    EXPECT_TRUE(longer->Data()[count].IsNull());

    // A null array raises as well, with "(null)" as its message, instead of being read.
    std::tie(name, message) =
        OrvexEngine::testing::RaisedException([] { OrvexEngine::Camera::GetAllCameras(nullptr); });
    EXPECT_EQ(message, "(null)");
}

TEST_F(CameraBindingTest, PixelWidthIsTheWidthOfTheRoundedRectangle)
{
    OrvexEngine::Camera* camera = Wrap(Make());
    // A tenth of 996 is 99.6. The rectangle reports that width unrounded, while the pixel width is
    // 100; cutting off the fraction would give 99.
    camera->set_rect(OrvexEngine::Rect(0.0f, 0.0f, 0.1f, 1.0f));
    EXPECT_NEAR(camera->get_pixelRect().width, 99.6f, 1e-3f);
    EXPECT_EQ(camera->get_pixelWidth(), 100);
    EXPECT_EQ(camera->get_pixelHeight(), 500);
}

TEST_F(CameraBindingTest, SettingsRoundTrip)
{
    OrvexEngine::Camera* camera = Wrap(Make());
    camera->set_fieldOfView(42.0f);
    camera->set_orthographic(true);
    camera->set_orthographicSize(3.0f);
    camera->set_cullingMask(0x30);
    camera->set_clearFlags(OrvexEngine::kCameraClearDepth);
    camera->set_backgroundColor(OrvexEngine::Color(0.5f, 0.25f, 0.0f, 1.0f));
    // Every value set above can be held exactly by a float, so the round trip is compared without
    // tolerance.
    EXPECT_EQ(camera->get_fieldOfView(), 42.0f);
    EXPECT_TRUE(camera->get_orthographic());
    EXPECT_EQ(camera->get_orthographicSize(), 3.0f);
    EXPECT_EQ(camera->get_cullingMask(), 0x30);
    EXPECT_EQ(camera->get_clearFlags(), OrvexEngine::kCameraClearDepth);
    EXPECT_EQ(camera->get_backgroundColor().g, 0.25f);
    // The 7 in the first element marks the matrix as the one set by hand. After the reset the
    // camera works out its own again, and the mark is gone.
    OrvexEngine::Matrix4x4 projection = OrvexEngine::Matrix4x4::get_identity();
    projection.e00 = 7.0f;
    camera->set_projectionMatrix(projection);
    EXPECT_EQ(camera->get_projectionMatrix().e00, 7.0f);
    camera->ResetProjectionMatrix();
    EXPECT_NE(camera->get_projectionMatrix().e00, 7.0f);
}

TEST_F(CameraBindingTest, ScreenPointToRayIgnoresZ)
{
    OrvexEngine::Camera* camera = Wrap(Make());
    // The two points differ only in z, 0 against 1000, so any use of z would show as a difference
    // between the rays.
    const OrvexEngine::Ray near = camera->ScreenPointToRay(Vector3(300.0f, 200.0f, 0.0f));
    const OrvexEngine::Ray far = camera->ScreenPointToRay(Vector3(300.0f, 200.0f, 1000.0f));
    EXPECT_EQ(near.origin.x, far.origin.x);
    EXPECT_EQ(near.direction.y, far.direction.y);
    EXPECT_EQ(near.direction.z, far.direction.z);

    // A point straight ahead lands in the middle of the screen, 996 / 2 = 498, and its z is the
    // distance from the camera, 10.
    const Vector3 screen = camera->WorldToScreenPoint(Vector3(0.0f, 0.0f, 10.0f));
    EXPECT_NEAR(screen.x, 498.0f, 1e-3f);
    EXPECT_NEAR(screen.z, 10.0f, 1e-4f);
}

TEST_F(CameraBindingTest, CopyFromADestroyedCameraOnlyLogs)
{
    ::Camera& target = Make();
    ::Camera& source = Make();
    // An unusual value that would show up in the target if the copy went ahead.
    source.SetFov(20.0f);
    // The wrapper is fetched while the native camera exists; after the destruction there is no
    // object left to ask for it.
    OrvexEngine::Camera* managedSource = Wrap(source);
    GameObject* sourceObject = &source.GetGameObject();
    Forget(sourceObject);
    DestroyObjectImmediate(sourceObject, 0);
    LogCapture capture;
    // Two messages, one for each call below: a wrapper whose camera is destroyed counts as null,
    // just like a real null.
    capture.Expect("Camera to copy from must not be null", 2);
    Wrap(target)->CopyFrom(Ref<OrvexEngine::Camera>(managedSource));
    Wrap(target)->CopyFrom(nullptr);
    EXPECT_NE(target.GetFov(), 20.0f);
}

// A physics stand-in that hits one game object and remembers the mask it was given.
class OneColliderRaycast : public IRaycast
{
public:
    explicit OneColliderRaycast(Object* gameObject) : m_GameObject(gameObject) {}
    int RaycastSegments(const RaycastSegment*, size_t, RaycastSegmentHit*, int, bool, int, int, bool) override
    {
        return 0;
    }
    bool Raycast(const ::Ray&, int layerMask, int triggerMode, RaycastHit& hit, float) override
    {
        ++queries;
        mask = layerMask;
        mode = triggerMode;
        // Only a tag: the address of this object, cast to a collider so that GetHitGameObject can
        // recognise it. Nothing here reads through the pointer.
        hit.collider = reinterpret_cast<Collider*>(this);
        return true;
    }
    void RaycastAll(const ::Ray&, int, int, dynamic_array<RaycastHit>&, float) override {}
    Object* GetHitGameObject(const RaycastHit& hit) override
    {
        return hit.collider == reinterpret_cast<Collider*>(this) ? m_GameObject : nullptr;
    }

    // Counts the calls to Raycast, which lets a test tell "not asked" from "asked and missed".
    int queries = 0;
    int mask = 0;
    // Starts at -1, so that finding 0 later proves that a query passed it in.
    int mode = -1;

private:
    Object* m_GameObject;
};

TEST_F(CameraBindingTest, RaycastTryUsesTheCameraMasksNotTheArgument)
{
    ::Camera& native = Make();
    // Differs from the 0 that the test passes as an argument, so the mask that arrives shows which
    // of the two was used.
    native.SetCullingMask(0xFF);
    OrvexEngine::Camera* camera = Wrap(native);
    const OrvexEngine::Ray ray(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 2.0f));
    // The module in place is kept and put back at the end. OneColliderRaycast lives on this test's
    // stack and must not stay published after it.
    IRaycast* const published = GetIRaycast();
    SetIRaycast(nullptr);
    EXPECT_EQ(camera->RaycastTry(ray, 100.0f, 0), nullptr) << "no physics module";

    GameObject& target = CreateGameObject("Target", "Transform", nullptr);
    OneColliderRaycast physics(&target);
    SetIRaycast(&physics);
    EXPECT_EQ(camera->RaycastTry(ray, 0.0f, -1), nullptr);
    EXPECT_EQ(physics.queries, 0) << "a zero distance asks nothing";
    // The argument is 0, which as a layer mask would select no layer, and still the target is hit.
    OrvexEngine::GameObject* hit = camera->RaycastTry(ray, 100.0f, 0);
    EXPECT_EQ(static_cast<void*>(hit), static_cast<void*>(ScriptingWrapperFor(&target)));
    EXPECT_EQ(0, physics.mode);
    // The query gets the layers present in both camera masks, less the bit of value 4. If the
    // event mask has all eight low bits set, 0xFF becomes 0xFB.
    EXPECT_EQ(physics.mask, static_cast<int>(native.GetCullingMask() & native.GetEventMask()) & ~4);
    // This physics answers every query with a hit, so the null comes from the camera, which gives
    // up on a ray without direction.
    EXPECT_EQ(camera->RaycastTry(OrvexEngine::Ray(Vector3(), Vector3(0.0f, 0.0f, 0.0f)), 100.0f, -1),
              nullptr);
    SetIRaycast(published);
    DestroyObjectImmediate(&target, 0);
}

class CameraHandlers : public zembla::Object
{
    ZEMBLA_CLASS(CameraHandlers, zembla::Object)
public:
    // Made on first use and kept for the whole process, so a test has to clear it before it counts
    // entries.
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> s_Log;
        return s_Log;
    }
    // Static, so the delegates are made with a null target. The instance ID in each entry shows
    // which camera the handler was given.
    static void First(Ref<OrvexEngine::Camera> camera)
    {
        Log().push_back("first " + std::to_string(camera->GetInstanceID()));
    }
    static void Second(Ref<OrvexEngine::Camera> camera)
    {
        Log().push_back("second " + std::to_string(camera->GetInstanceID()));
    }
};

void ZemblaDescribe(zembla::ClassBuilder<CameraHandlers>& c)
{
    c.Name("Tests", "CameraHandlers").Image("OrvexEngineTests").Flags(zembla::kTypeAttrPublic);
    // The names here are the ones the tests pass to ScriptingClassGetMethod, together with a
    // parameter count of 1.
    c.Method<&CameraHandlers::First>("First", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
    c.Method<&CameraHandlers::Second>("Second", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(CameraHandlers);

TEST_F(CameraBindingTest, CombinedPreRenderHandlersRunInOrderOncePerCamera)
{
    CameraHandlers::Log().clear();
    zembla::Class* handlers = zembla::ClassOf<CameraHandlers>();
    auto first = zembla::NewDelegate<OrvexEngine::CameraCallback>(
        nullptr, ScriptingClassGetMethod(handlers, "First", 1));
    auto second = zembla::NewDelegate<OrvexEngine::CameraCallback>(
        nullptr, ScriptingClassGetMethod(handlers, "Second", 1));
    // Combine returns a plain delegate, so the result is cast back to the callback type. The cast
    // is unchecked and relies on both parts being of that type.
    OrvexEngine::Camera::onPreRender = Ref<OrvexEngine::CameraCallback>::FromObjectUnchecked(
        zembla::Delegate::Combine(Ref<zembla::Delegate>(first.Get()), Ref<zembla::Delegate>(second.Get()))
            .AsObject());

    ::Camera& a = Make();
    ::Camera& b = Make();
    {
        // Each camera is culled into results of its own, which are then used for its rendering.
        CullResults results;
        a.Cull(results);
        CameraRender(a, results, GlobalPassContext(), nullptr, 0);
    }
    {
        CullResults results;
        b.Cull(results);
        CameraRender(b, results, GlobalPassContext(), nullptr, 0);
    }
    const std::string ida = std::to_string(a.GetInstanceID());
    const std::string idb = std::to_string(b.GetInstanceID());
    // Both handlers have run for the first camera before either runs for the second, in the order
    // in which they were combined.
    EXPECT_EQ(CameraHandlers::Log(),
              (std::vector<std::string>{"first " + ida, "second " + ida, "first " + idb, "second " + idb}));
    // The callback is static and would otherwise go on hearing the cameras of later tests.
    OrvexEngine::Camera::onPreRender = nullptr;
    CameraHandlers::Log().clear();
    // No post-render callback is set, so firing it does nothing and the log stays empty.
    OrvexEngine::Camera::FireOnPostRender(Ref<OrvexEngine::Camera>(Wrap(a)));
    EXPECT_TRUE(CameraHandlers::Log().empty());
}

TEST_F(CameraBindingTest, PreCullFiresOnceAndRecursiveCullingIsRefused)
{
    CameraHandlers::Log().clear();
    OrvexEngine::Camera::onPreCull = zembla::NewDelegate<OrvexEngine::CameraCallback>(
        nullptr, ScriptingClassGetMethod(zembla::ClassOf<CameraHandlers>(), "First", 1));
    ::Camera& camera = Make();
    {
        CullResults results;
        camera.Cull(results);
    }
    EXPECT_EQ(CameraHandlers::Log(),
              std::vector<std::string>{"first " + std::to_string(camera.GetInstanceID())});
    // Puts the camera in the state it has during its own culling, without the need for a handler
    // that culls again.
    camera.SetIsCulling(true);
    {
        LogCapture capture;
        capture.Expect("Recursive culling with the same camera is not possible.");
        {
            CullResults results;
            camera.Cull(results);
        }
    }
    // Reset by hand, as the flag was also set by hand; the refused call is not relied on to clear
    // it.
    camera.SetIsCulling(false);
    // Still the one entry from the first cull: the refusal comes before the callback.
    EXPECT_EQ(CameraHandlers::Log().size(), 1u);
    OrvexEngine::Camera::onPreCull = nullptr;
}

// Scripts on a drawn quad: one that defines "OnWillRenderObject" and counts
// what it hears, one that does not define it.
class WillRenderScript : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(WillRenderScript, OrvexEngine::MonoBehaviour)
public:
    void OnWillRenderObject() { ++s_Heard; }
    // Static, so that it can still be read after the component has been destroyed.
    static inline int s_Heard = 0;
};

void ZemblaDescribe(zembla::ClassBuilder<WillRenderScript>& c)
{
    c.Name("Tests", "WillRenderScript").Image("OrvexEngineTests").Flags(zembla::kTypeAttrPublic);
    // Registered as private although the C++ method is public: culling has to find the message
    // whatever its access.
    c.Method<&WillRenderScript::OnWillRenderObject>("OnWillRenderObject", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(WillRenderScript);

class UpdateOnlyScript : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(UpdateOnlyScript, OrvexEngine::MonoBehaviour)
public:
    // Gives the script a message method of its own, so the test covers a script with some message
    // and not just an empty one.
    void Update() {}
};

void ZemblaDescribe(zembla::ClassBuilder<UpdateOnlyScript>& c)
{
    c.Name("Tests", "UpdateOnlyScript").Image("OrvexEngineTests").Flags(zembla::kTypeAttrPublic);
    c.Method<&UpdateOnlyScript::Update>("Update", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(UpdateOnlyScript);

TEST_F(CameraBindingTest, OnlyAScriptThatDefinesOnWillRenderObjectMakesCullingSendItToItsRenderer)
{
    ::Mesh* mesh = static_cast<::Mesh*>(
        AllocateInstanceID(ProduceObjectOfClass<::Mesh>(kMemBaseObject, kCreationModeRegister)));
    // A triangle around the origin of its object. The object is placed 10 units along z, in front
    // of the camera, so that culling keeps it.
    const Vector3f positions[3] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(positions, 3);
    const uint16_t indices[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles, ::Mesh::kIndices16Bit));
    // Culling goes by the bounds, so they have to match the vertices just set.
    mesh->RecalculateBounds();
    GameObject& quad = CreateGameObject("Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    quad.GetTransform().SetPosition(Vector3f(0, 0, 10));
    static_cast<::MeshFilter*>(quad.FindComponentByExactClassID(::MeshFilter::kClassID))->SetSharedMesh(mesh);
    auto* renderer = static_cast<::Renderer*>(quad.FindComponentByExactClassID(::MeshRenderer::kClassID));
    auto* scripted = reinterpret_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&quad));
    ::Camera& camera = Make();

    WillRenderScript::s_Heard = 0;
    // The renderer's flag after a cull (-1 while it is not in the scene).
    auto cull = [&]
    {
        CullResults results;
        camera.Cull(results);
        // The scene handle is used only while the renderer is in the scene; -1 cannot be mistaken
        // for a flag of 0 or 1.
        return renderer->IsInScene()
                   ? int(GetRendererScene().GetNode(renderer->GetSceneHandle()).gameObjectFlag)
                   : -1;
    };
    // The flag goes from 0 to 1 and back to 0 as the listening script comes and goes, while the
    // other script stays on throughout.
    ASSERT_NE(scripted->AddComponent<UpdateOnlyScript>(), nullptr);
    EXPECT_EQ(cull(), 0);
    WillRenderScript* listener = scripted->AddComponent<WillRenderScript>();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(cull(), 1);
    EXPECT_EQ(WillRenderScript::s_Heard, 1);
    // The native component behind the wrapper is what gets destroyed; that alone has to clear the
    // renderer's flag.
    DestroyObjectImmediate(static_cast<::Object*>(listener->GetCachedPtr()), 0);
    EXPECT_EQ(cull(), 0);
    // The last cull sent no message, so the count is still the 1 of the cull before.
    EXPECT_EQ(WillRenderScript::s_Heard, 1);

    // These two were not made through Make, so TearDown does not know them. The object goes before
    // the mesh it uses.
    DestroyObjectImmediate(&quad, 0);
    DestroyObjectImmediate(mesh, 0);
}

TEST_F(CameraBindingTest, MainIsTheFirstEnabledCameraTaggedMainCamera)
{
    EXPECT_TRUE(OrvexEngine::Camera::get_main().IsNull());
    ::Camera& untagged = Make();
    ::Camera& disabled = Make();
    ::Camera& main = Make();
    (void)untagged;
    // Made before the expected camera and given the same tag, so only its being disabled can rule
    // it out.
    disabled.GetGameObject().SetTag(5);
    disabled.SetEnabled(false);
    main.GetGameObject().SetTag(5);
    EXPECT_EQ(static_cast<void*>(OrvexEngine::Camera::get_main().Get()), static_cast<void*>(Wrap(main)));
}

TEST(DisplayTest, DefaultListThenTheListTheCoreReports)
{
    // The class keeps its list for the process: start from none, leave none.
    struct FreshList
    {
        // Resetting in the constructor and in the destructor covers a test that an ASSERT ends
        // early.
        FreshList() { Reset(); }
        ~FreshList() { Reset(); }
        static void Reset()
        {
            OrvexEngine::Display::displays = {};
            OrvexEngine::Display::mainDisplay = {};
        }
    } fresh;
    // With nothing reported yet, the list holds one display without a native handle, which is also
    // the main one.
    auto displays = OrvexEngine::Display::get_displays();
    ASSERT_EQ(displays->Length(), 1);
    Ref<OrvexEngine::Display> before = displays->Data()[0];
    EXPECT_EQ(before->nativeDisplay, nullptr);
    EXPECT_EQ(OrvexEngine::Display::get_main().Get(), before.Get());
    // No handler is set here; the call only has to return.
    OrvexEngine::Display::FireDisplaysUpdated();

    // Only the addresses count: they are two different handles, and the values are never read.
    int screens[2];
    void* const handles[] = {&screens[0], &screens[1]};
    RecreateScriptDisplayList(handles, 2);
    displays = OrvexEngine::Display::get_displays();
    ASSERT_EQ(displays->Length(), 2);
    EXPECT_EQ(displays->Data()[0]->nativeDisplay, handles[0]);
    EXPECT_EQ(displays->Data()[1]->nativeDisplay, handles[1]);
    EXPECT_EQ(OrvexEngine::Display::get_main().Get(), displays->Data()[0].Get());
    // The list is rebuilt from new objects; the old ones are not pointed at the new handles.
    EXPECT_NE(displays->Data()[0].Get(), before.Get());
    EXPECT_EQ(before->nativeDisplay, nullptr) << "earlier objects keep their handles";
}

TEST(DisplayTest, RenderingAndSystemSizesAreTheSamePair)
{
    // The answer depends on the handle, 640 with one and 320 without, so a width of 640 shows that
    // the display passed its own.
    SetDisplaySurfaceSizeQuery(
        [](void* screen, int32_t* width, int32_t* height)
        {
            *width = screen != nullptr ? 640 : 320;
            *height = 480;
        });
    int screen = 0;
    Ref<OrvexEngine::Display> display = zembla::New<OrvexEngine::Display>(static_cast<void*>(&screen));
    EXPECT_EQ(display->get_systemWidth(), 640);
    EXPECT_EQ(display->get_renderingWidth(), 640);
    EXPECT_EQ(display->get_systemHeight(), display->get_renderingHeight());
    // Also takes the test's function out again, as the query is shared by the whole process.
    SetDisplaySurfaceSizeQuery(nullptr);
    EXPECT_EQ(display->get_systemWidth(), 0) << "nothing written without a display manager";
}

TEST(RectOffsetOwnershipTest, OffsetOfAStyleIsNotFreedByItsFinalizer)
{
    ::RectOffset inside;
    inside.m_Left = 3;
    inside.m_Right = 4;
    // Any managed object can act as the owner here; what counts is that the offset was given one.
    Ref<zembla::Object> style = zembla::New<OrvexEngine::Display>();
    Ref<OrvexEngine::RectOffset> offset =
        zembla::New<OrvexEngine::RectOffset>(style.AsObject(), static_cast<void*>(&inside));
    // Left and right together: 3 + 4 = 7, read from the native offset through the pointer.
    EXPECT_EQ(offset->get_horizontal(), 7);
    // The offset is a local variable of this test, so freeing it would be an error. With an owner
    // given, the finalizer leaves the pointer and the values alone.
    offset->Finalize();
    EXPECT_EQ(offset->m_Ptr, &inside);
    EXPECT_EQ(offset->get_left(), 3);
    EXPECT_EQ(offset->ToString()->ToUtf8(), "RectOffset (l:3 r:4 t:0 b:0)");

    // Made without an owner, so it has a native offset of its own, with all sides 0. Its finalizer
    // lets go of that and clears the pointer.
    Ref<OrvexEngine::RectOffset> owned = zembla::New<OrvexEngine::RectOffset>();
    EXPECT_EQ(owned->get_left() + owned->get_right() + owned->get_top() + owned->get_bottom(), 0);
    owned->Finalize();
    EXPECT_EQ(owned->m_Ptr, nullptr);
}
} // namespace
