/*
 * Runs the mouse-event pass frame by frame against fake cameras and checks which messages the
 * objects receive, and in what order. The fixture replaces the camera bindings with functions that
 * answer from a list of fakes, installs an input manager, and clears the pass's static state;
 * teardown puts the bindings back. A test names the object under the mouse through a camera's hit,
 * and Frame applies a button change, runs one pass and returns its messages. The pass remembers
 * the hovered and pressed objects between frames, so the order of the frames in a test matters.
 */
#include "managed/OrvexEngine/SendMouseEvents.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "managed/OrvexEngine/tests/ScriptEventTestSupport.h"

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/iOS/Input/TouchInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvexEngine::testing
{
using zembla::Ref;

namespace
{
std::vector<std::string>& MouseLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

class MouseRecorder final : public MonoBehaviour
{
    ZEMBLA_CLASS(MouseRecorder, MonoBehaviour)
public:
    // The object's name comes first, as in "A:Down", because all recorders write to the same log.
    void Record(const char* message) { MouseLog().push_back(get_name()->ToUtf8() + ":" + message); }
    void OnMouseDown() { Record("Down"); }
    void OnMouseDrag() { Record("Drag"); }
    void OnMouseUp() { Record("Up"); }
    void OnMouseUpAsButton() { Record("UpAsButton"); }
    void OnMouseEnter() { Record("Enter"); }
    void OnMouseOver() { Record("Over"); }
    void OnMouseExit() { Record("Exit"); }
};

void ZemblaDescribe(zembla::ClassBuilder<MouseRecorder>& c)
{
    c.Name("OrvexEngine.EventTests", "MouseRecorder").Image("OrvexEngine");
    // The handlers are registered as private, so the tests also show that messages reach methods
    // that are not public.
    constexpr uint32_t kFlags = zembla::kMethodAttrPrivate;
    c.Method<&MouseRecorder::OnMouseDown>("OnMouseDown", kFlags);
    c.Method<&MouseRecorder::OnMouseDrag>("OnMouseDrag", kFlags);
    c.Method<&MouseRecorder::OnMouseUp>("OnMouseUp", kFlags);
    c.Method<&MouseRecorder::OnMouseUpAsButton>("OnMouseUpAsButton", kFlags);
    c.Method<&MouseRecorder::OnMouseEnter>("OnMouseEnter", kFlags);
    c.Method<&MouseRecorder::OnMouseOver>("OnMouseOver", kFlags);
    c.Method<&MouseRecorder::OnMouseExit>("OnMouseExit", kFlags);
}

// Cameras of the tests: handles over live scene objects, with the answers
// their bindings give.
struct FakeCamera
{
    // The default rectangle contains the point (10, 10), where Frame puts the mouse.
    Rect pixelRect{0.0f, 0.0f, 100.0f, 100.0f};
    bool rendersToTexture = false;
    GameObject* hit = nullptr;
};
// The two lists run in parallel: the fake at index i answers for the handle at index i. Code that
// changes one must change the other.
std::vector<FakeCamera> s_Cameras;
Ref<zembla::Array<Ref<Camera>>> s_CameraHandles;

// Finds the fake by the identity of the handle. A camera that AddCamera did not create raises an
// exception instead of getting some other camera's answers.
FakeCamera& Fake(Camera* camera)
{
    for (int32_t i = 0; i < s_CameraHandles->Length(); ++i)
        if (s_CameraHandles->Data()[i].Get() == camera)
            return s_Cameras[static_cast<size_t>(i)];
    zembla::RaiseNullReferenceException();
}

int32_t FakeCount()
{
    return static_cast<int32_t>(s_Cameras.size());
}
// The caller's array must have at least FakeCount() slots, since the copy does not look at its
// length.
int32_t FakeGetAll(zembla::Array<Ref<Camera>>* cameras)
{
    for (size_t i = 0; i < s_Cameras.size(); ++i)
        cameras->Data()[i] = s_CameraHandles->Data()[i];
    return FakeCount();
}
void FakePixelRect(Camera* camera, Rect* rect)
{
    *rect = Fake(camera).pixelRect;
}
// Only null or not null matters here, so the camera itself serves as the texture.
Object* FakeTargetTexture(Camera* camera)
{
    return Fake(camera).rendersToTexture ? camera : nullptr;
}
// All bits are set, so no layer is filtered out. It answers for the event mask and the culling
// mask alike.
int32_t FakeMask(Camera*)
{
    return -1;
}
float FakeNear(Camera*)
{
    return 0.3f;
}
float FakeFar(Camera*)
{
    return 1000.0f;
}
CameraClearFlags FakeClearFlags(Camera*)
{
    return kCameraClearSkybox;
}
void FakeScreenPointToRay(Camera*, Vector3* position, Ray* ray)
{
    *ray = Ray(Vector3(position->x, position->y, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
}
// The ray is ignored: the object under the mouse is whatever the test put into hit.
GameObject* FakeRaycast(Camera* camera, Ray*, float, int32_t, int32_t)
{
    return Fake(camera).hit;
}
// Finds nothing, so every hit in these tests comes from the other query.
GameObject* FakeRaycast2D(Camera*, Ray*, float, int32_t)
{
    return nullptr;
}

// The camera bindings the mouse events read, answered by the cameras above.
const struct
{
    // The full signature is the key for both reading and replacing a binding, so it has to match
    // the registered text exactly.
    const char* name;
    // The pointer has lost its type, so the compiler can't check that a fake has the parameters
    // its binding is called with.
    const void* fake;
} kFakeCameraBindings[] = {
    {"OrvexEngine.Camera::get_allCamerasCount()", reinterpret_cast<const void*>(&FakeCount)},
    {"OrvexEngine.Camera::GetAllCameras(OrvexEngine.Camera[])", reinterpret_cast<const void*>(&FakeGetAll)},
    {"OrvexEngine.Camera::INTERNAL_get_pixelRect(OrvexEngine.Rect&)",
     reinterpret_cast<const void*>(&FakePixelRect)},
    {"OrvexEngine.Camera::get_targetTexture()", reinterpret_cast<const void*>(&FakeTargetTexture)},
    {"OrvexEngine.Camera::get_eventMask()", reinterpret_cast<const void*>(&FakeMask)},
    {"OrvexEngine.Camera::get_cullingMask()", reinterpret_cast<const void*>(&FakeMask)},
    {"OrvexEngine.Camera::get_nearClipPlane()", reinterpret_cast<const void*>(&FakeNear)},
    {"OrvexEngine.Camera::get_farClipPlane()", reinterpret_cast<const void*>(&FakeFar)},
    {"OrvexEngine.Camera::get_clearFlags()", reinterpret_cast<const void*>(&FakeClearFlags)},
    {"OrvexEngine.Camera::INTERNAL_CALL_ScreenPointToRay(OrvexEngine.Camera,OrvexEngine.Vector3&,OrvexEngine.Ray&)",
     reinterpret_cast<const void*>(&FakeScreenPointToRay)},
    {"OrvexEngine.Camera::INTERNAL_CALL_RaycastTry(OrvexEngine.Camera,OrvexEngine.Ray&,System.Single,System.Int32,"
     "OrvexEngine.QueryTriggerInteraction)",
     reinterpret_cast<const void*>(&FakeRaycast)},
    {"OrvexEngine.Camera::INTERNAL_CALL_RaycastTry2D(OrvexEngine.Camera,OrvexEngine.Ray&,System.Single,System.Int32)",
     reinterpret_cast<const void*>(&FakeRaycast2D)},
};
constexpr size_t kFakeCameraBindingCount = sizeof(kFakeCameraBindings) / sizeof(kFakeCameraBindings[0]);

class SendMouseEventsTest : public ScriptEventTest
{
protected:
    void SetUp() override
    {
        ScriptEventTest::SetUp();
        // Class registration outlasts a single test, so only the first test that gets here
        // registers it.
        if (!IsClassRegistered(InputManager::kClassID))
            InputManager::RegisterClass();
        InputManager::InitializeClass();
        m_Input = static_cast<InputManager*>(
            ProduceObject(InputManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SetGameManagerInSlot(kInputManagerSlot, m_Input);
        ResetInput();
        // The real bindings come back after the test: other tests of the
        // program call them, before and after this one.
        for (size_t i = 0; i < kFakeCameraBindingCount; ++i)
        {
            // Read before the next line replaces it; the other way round, teardown would restore
            // the fake.
            m_RealCameraBindings[i] = zembla_resolve_internal_call(kFakeCameraBindings[i].name);
            zembla_add_internal_call(kFakeCameraBindings[i].name, kFakeCameraBindings[i].fake);
        }
        // The camera's ray query may already be bound to the engine's own
        // callback (binding slots resolve once); without a raycast module it
        // answers nothing before it looks at the fake camera.
        m_PublishedRaycast = GetIRaycast();
        SetIRaycast(nullptr);
        s_Cameras.clear();
        s_CameraHandles = zembla::Array<Ref<Camera>>::New(0);
        // These are statics and outlast a test. A hit left by an earlier one could send an Exit or
        // a Drag into this test's first frame.
        SendMouseEvents::m_LastHit = nullptr;
        SendMouseEvents::m_MouseDownHit = nullptr;
        SendMouseEvents::m_CurrentHit = nullptr;
        SendMouseEvents::s_MouseUsed = false;
        MouseLog().clear();
    }
    void TearDown() override
    {
        for (size_t i = 0; i < kFakeCameraBindingCount; ++i)
            zembla_add_internal_call(kFakeCameraBindings[i].name, m_RealCameraBindings[i]);
        s_Cameras.clear();
        s_CameraHandles = nullptr;
        // The slot is emptied before the manager is destroyed, so it never points to a dead
        // object.
        SetGameManagerInSlot(kInputManagerSlot, nullptr);
        DestroyObjectImmediate(m_Input, 0);
        SetIRaycast(m_PublishedRaycast);
        ScriptEventTest::TearDown();
    }

    GameObject* NewClickable(const char* name)
    {
        Ref<GameObject> gameObject = NewGameObject(name);
        AddScriptComponent(gameObject.Get(), zembla::ClassOf<MouseRecorder>());
        return gameObject.Get();
    }
    // A camera handle over a scene object of its own.
    FakeCamera& AddCamera()
    {
        Ref<GameObject> holder = NewGameObject("Camera");
        Transform* transform = holder->get_transform();
        auto* camera = static_cast<Camera*>(zembla::AllocateObject(zembla::ClassOf<Camera>()));
        // The handle takes over the identity of a live transform, which makes it count as an
        // existing object without a real camera behind it.
        camera->m_InstanceID = transform->m_InstanceID;
        camera->m_CachedPtr = transform->m_CachedPtr;
        // Managed arrays have a fixed length, so adding a handle means copying into an array one
        // longer.
        Ref<zembla::Array<Ref<Camera>>> handles =
            zembla::Array<Ref<Camera>>::New(s_CameraHandles->Length() + 1);
        for (int32_t i = 0; i < s_CameraHandles->Length(); ++i)
            handles->Data()[i] = s_CameraHandles->Data()[i];
        handles->Data()[s_CameraHandles->Length()] = camera;
        s_CameraHandles = handles;
        s_Cameras.emplace_back();
        // The reference holds only until the next AddCamera or RemoveCameras, because the vector
        // may move or drop its elements.
        return s_Cameras.back();
    }
    // Leaves the remembered hits alone, so the next frame sees the mouse leave the object it was
    // over.
    void RemoveCameras()
    {
        s_Cameras.clear();
        s_CameraHandles = zembla::Array<Ref<Camera>>::New(0);
    }
    // One frame: the button state changes as given, then a pass, then the frame ends.
    std::vector<std::string> Frame(int button, int32_t skipRTCameras = 1)
    {
        MouseLog().clear();
        // With kKeep the key is not touched, so a button pressed in an earlier frame stays down.
        if (button != 0)
            m_Input->SetKeyState(323, button > 0);
        // The position never changes; tests move the mouse by changing what the camera hits.
        m_Input->SetMousePosition(Vector2f(10.0f, 10.0f));
        SendMouseEvents::DoSendMouseEvents(skipRTCameras);
        // Comes after the pass and makes the press last one frame: the next frame then sends Drag
        // and not another Down.
        m_Input->InputEndFrame();
        return MouseLog();
    }

    static constexpr int kPress = 1;
    static constexpr int kKeep = 0;
    static constexpr int kRelease = -1;
    InputManager* m_Input = nullptr;
    const void* m_RealCameraBindings[kFakeCameraBindingCount] = {};
    IRaycast* m_PublishedRaycast = nullptr;
};

std::vector<std::string> Log(std::initializer_list<const char*> lines)
{
    return std::vector<std::string>(lines.begin(), lines.end());
}
} // namespace

TEST_F(SendMouseEventsTest, WithoutCamerasTheObjectUnderTheMouseExitsOnceAndThePressedOneGetsItsUp)
{
    GameObject* a = NewClickable("A");
    AddCamera().hit = a;
    EXPECT_EQ(Frame(kPress), Log({"A:Down", "A:Enter", "A:Over"}));
    RemoveCameras();
    // Without a camera nothing is under the mouse, so A gets its Exit. It is still the pressed
    // object, so it gets Drag too.
    EXPECT_EQ(Frame(kKeep), Log({"A:Drag", "A:Exit"}));
    // Up goes to the pressed object wherever the mouse is, while UpAsButton needs the mouse to be
    // over it.
    EXPECT_EQ(Frame(kRelease), Log({"A:Up"}));
    EXPECT_EQ(Frame(kKeep), Log({}));
}

TEST_F(SendMouseEventsTest, PressAndReleaseOnOneObject)
{
    GameObject* a = NewClickable("A");
    AddCamera().hit = a;
    EXPECT_EQ(Frame(kPress), Log({"A:Down", "A:Enter", "A:Over"}));
    EXPECT_EQ(Frame(kKeep), Log({"A:Drag", "A:Over"}));
    EXPECT_EQ(Frame(kKeep), Log({"A:Drag", "A:Over"}));
    // UpAsButton comes before Up, and the hover message follows because the mouse has not left.
    EXPECT_EQ(Frame(kRelease), Log({"A:UpAsButton", "A:Up", "A:Over"}));
}

TEST_F(SendMouseEventsTest, ReleaseOverAnotherObjectSendsOnlyTheUpToTheFirst)
{
    GameObject* a = NewClickable("A");
    GameObject* b = NewClickable("B");
    FakeCamera& camera = AddCamera();
    camera.hit = a;
    EXPECT_EQ(Frame(kPress), Log({"A:Down", "A:Enter", "A:Over"}));
    s_Cameras[0].hit = b;
    // The drag stays with A, where the press began, although the mouse is now over B.
    EXPECT_EQ(Frame(kKeep), Log({"A:Drag", "A:Exit", "B:Enter", "B:Over"}));
    // B was not the pressed object, so its only message is the hover one.
    EXPECT_EQ(Frame(kRelease), Log({"A:Up", "B:Over"}));
}

TEST_F(SendMouseEventsTest, MovingFromAToBInOneFrame)
{
    GameObject* a = NewClickable("A");
    GameObject* b = NewClickable("B");
    AddCamera().hit = a;
    EXPECT_EQ(Frame(kKeep), Log({"A:Enter", "A:Over"}));
    s_Cameras[0].hit = b;
    // The old object gets its Exit before the new one gets its Enter.
    EXPECT_EQ(Frame(kKeep), Log({"A:Exit", "B:Enter", "B:Over"}));
}

TEST_F(SendMouseEventsTest, RenderTextureCameraCountsOnlyWithArgumentZero)
{
    GameObject* a = NewClickable("A");
    FakeCamera& camera = AddCamera();
    camera.hit = a;
    camera.rendersToTexture = true;
    // The argument 1 skips cameras that render to a texture. The next frame passes 0 and starts
    // with Enter, so the skipped camera left no hit behind.
    EXPECT_EQ(Frame(kKeep, 1), Log({}));
    EXPECT_EQ(Frame(kKeep, 0), Log({"A:Enter", "A:Over"}));
}

TEST_F(SendMouseEventsTest, CameraWhosePixelRectMissesTheMouseIsSkipped)
{
    GameObject* a = NewClickable("A");
    FakeCamera& camera = AddCamera();
    camera.hit = a;
    // The rectangle spans 50 to 60 on both axes and the mouse is at (10, 10). The hit is set, so
    // only the rectangle can be why nothing is sent.
    camera.pixelRect = Rect(50.0f, 50.0f, 10.0f, 10.0f);
    EXPECT_EQ(Frame(kKeep), Log({}));
}

TEST_F(SendMouseEventsTest, SuppressFlagEmptiesOnePass)
{
    GameObject* a = NewClickable("A");
    AddCamera().hit = a;
    SendMouseEvents::SetMouseMoved();
    EXPECT_EQ(Frame(kKeep), Log({}));
    // The pass itself clears the flag, so one call to SetMouseMoved silences one pass.
    EXPECT_FALSE(SendMouseEvents::s_MouseUsed);
    EXPECT_EQ(Frame(kKeep), Log({"A:Enter", "A:Over"}));
}
} // namespace OrvexEngine::testing
