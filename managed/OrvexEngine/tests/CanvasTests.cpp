// Scripts' Canvas, CanvasGroup and RectTransformUtility over their bindings.

#include <gc/gc.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasGroup.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"
#include "Testing/LogCapture.h"
#include "Testing/MallocCounter.h"
#include "Runtime/UI/Bindings/UIScriptingClasses.h"
#include "Runtime/UI/Canvas/CanvasDrawing.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/CanvasRenderer.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

namespace OrvexEngine::testing
{
using zembla::Ref;

namespace
{
// Drives the managed Canvas, CanvasGroup, CanvasRenderer and RectTransformUtility classes and
// checks that calls made on them arrive at the native UI objects behind them. The fixture builds
// native game objects by component name, wraps their components as managed objects, and takes them
// down newest first when a test ends. Results are read back through managed getters, directly from
// the native component, or as the name of a raised exception. The screen is a fixed 320 by 240,
// which puts the centre of an overlay canvas at (160, 120), the origin that the snapping numbers
// rely on. Some tests also touch static state, such as the shared vertex mesh and the will-render
// event, which has to be put back before the next test.
class CanvasScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 320; }
    int GetHeight() const override { return 240; }
};

class CanvasBindingTest : public ::testing::Test
{
protected:
    // Installed before a test body makes its first canvas, so that overlay placement is worked out
    // from the fixed 320 by 240 size.
    CanvasBindingTest() { SetScreenManager(new CanvasScreen); }
    // Teardown runs in dependency order: the game objects first, then the shared mesh, and the
    // screen manager last, so that it is still there while canvases are being destroyed.
    ~CanvasBindingTest() override
    {
        // Newest first: a child made after its parent goes before it.
        for (auto it = m_Created.rbegin(); it != m_Created.rend(); ++it)
            DestroyObjectImmediate(*it, 1);
        // The mesh SetVertices keeps.
        if (Object::op_Implicit(CanvasRenderer::s_VertexMesh.Get()))
            Object::DestroyImmediate(CanvasRenderer::s_VertexMesh.Get());
        // The reference is static and outlives the fixture. Left as it is, it would give the next
        // test a wrapper whose native mesh has just been destroyed.
        CanvasRenderer::s_VertexMesh = Ref<Mesh>();
        SetScreenManager(nullptr);
    }

    ::GameObject& NewObject(const char* name, const char* transform, const char* component)
    {
        ::GameObject& gameObject = CreateGameObject(name, transform, component, nullptr);
        // The list keeps creation order, which teardown walks backwards. A null component ends the
        // argument list above early, so passing nullptr makes an object with nothing but its
        // transform.
        m_Created.push_back(&gameObject);
        return gameObject;
    }
    // The cast is unchecked: the caller must name the managed class that matches the native
    // object's class, or the pointer is used as the wrong type.
    template <class Managed> static Managed* Wrap(::Object* native)
    {
        return reinterpret_cast<Managed*>(ScriptingWrapperFor(native));
    }
    // The canvas starts in world space, so a test that needs overlay coordinates must set the
    // render mode itself.
    Canvas* NewCanvas(const char* name = "Canvas")
    {
        ::GameObject& object = NewObject(name, "RectTransform", "Canvas");
        return Wrap<Canvas>(object.FindComponentByExactClassID(::UI::Canvas::kClassID));
    }

    // Everything listed here is destroyed at teardown. A test that destroys a listed object itself
    // must also erase it from the list, or the loop would destroy a dangling pointer.
    std::vector<::GameObject*> m_Created;
};

// Besides plain round trips, this covers the getters that answer something other than the value
// last set: the clamped scale factor, the root's sorting override, and a camera mode without a
// camera.
TEST_F(CanvasBindingTest, CanvasMembersReachTheNativeCanvas)
{
    Canvas* canvas = NewCanvas();
    EXPECT_EQ(kRenderModeWorldSpace, canvas->get_renderMode());
    canvas->set_renderMode(kRenderModeScreenSpaceOverlay);
    EXPECT_EQ(kRenderModeScreenSpaceOverlay, canvas->get_renderMode());
    EXPECT_TRUE(canvas->get_isRootCanvas());
    // Zero comes back as the smallest scale, 0.0001. NaN is tried straight after, and both
    // clamping it and ignoring it would give that same value, so the test accepts either.
    canvas->set_scaleFactor(0.0f);
    EXPECT_FLOAT_EQ(0.0001f, canvas->get_scaleFactor());
    canvas->set_scaleFactor(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(0.0001f, canvas->get_scaleFactor());
    canvas->set_referencePixelsPerUnit(64.0f);
    EXPECT_FLOAT_EQ(64.0f, canvas->get_referencePixelsPerUnit());
    canvas->set_overrideSorting(true);
    EXPECT_FALSE(canvas->get_overrideSorting()) << "a root does not override";
    canvas->set_sortingOrder(12);
    EXPECT_EQ(12, canvas->get_sortingOrder());
    EXPECT_GE(canvas->get_renderOrder(), 0);
    EXPECT_EQ(0, canvas->get_targetDisplay());
    EXPECT_FALSE(canvas->get_pixelPerfect());
    EXPECT_EQ(0, canvas->get_sortingLayerID());

    EXPECT_TRUE(canvas->get_worldCamera().IsNull());
    ::GameObject& cameraObject = NewObject("Camera", "Transform", "Camera");
    Camera* camera = Wrap<Camera>(cameraObject.FindComponentByExactClassID(::Camera::kClassID));
    // The camera has to be set before the camera render mode is checked, because without one the
    // getter answers overlay.
    canvas->set_worldCamera(Ref<Camera>(camera));
    EXPECT_EQ(camera, canvas->get_worldCamera().Get());
    canvas->set_renderMode(kRenderModeScreenSpaceCamera);
    EXPECT_EQ(kRenderModeScreenSpaceCamera, canvas->get_renderMode());
    // No call changes the render mode here. Clearing the camera alone makes the getter go from
    // camera space to overlay.
    canvas->set_worldCamera(Ref<Camera>());
    EXPECT_EQ(kRenderModeScreenSpaceOverlay, canvas->get_renderMode()) << "no camera: an overlay";
}

TEST_F(CanvasBindingTest, DefaultCanvasMaterialIsTheSameEveryTime)
{
    // The comparison is on managed pointers, so two equal but separate wrappers would fail it.
    Ref<Material> first = Canvas::GetDefaultCanvasMaterial();
    EXPECT_EQ(first.Get(), Canvas::GetDefaultCanvasMaterial().Get());
}

TEST_F(CanvasBindingTest, CanvasGroupMembersReachTheNativeGroup)
{
    ::GameObject& object = NewObject("Group", "RectTransform", "CanvasGroup");
    CanvasGroup* group = Wrap<CanvasGroup>(object.FindComponentByExactClassID(::UI::CanvasGroup::kClassID));
    // Alpha is limited to 1 at the top, so 1.5 reads back as 1, while 0.25 is in range and comes
    // back as given.
    group->set_alpha(1.5f);
    EXPECT_FLOAT_EQ(1.0f, group->get_alpha());
    group->set_alpha(0.25f);
    EXPECT_FLOAT_EQ(0.25f, group->get_alpha());
    // None of these were set, so they are the defaults of a new group. With them the group accepts
    // a raycast even when no camera is given.
    EXPECT_TRUE(group->get_interactable());
    EXPECT_TRUE(group->get_blocksRaycasts());
    EXPECT_TRUE(group->AcceptsRaycast(Vector2(0.0f, 0.0f), Ref<Camera>()));
    EXPECT_FALSE(group->get_ignoreParentGroups());
}

// The object is made with CreateGameObject directly, not NewObject, so teardown does not try to
// destroy it a second time.
TEST_F(CanvasBindingTest, DestroyedCanvasAndGroupRaiseNullReference)
{
    ::GameObject& canvasObject =
        CreateGameObject("Canvas", "RectTransform", "Canvas", "CanvasGroup", nullptr);
    Canvas* canvas = Wrap<Canvas>(canvasObject.FindComponentByExactClassID(::UI::Canvas::kClassID));
    CanvasGroup* group =
        Wrap<CanvasGroup>(canvasObject.FindComponentByExactClassID(::UI::CanvasGroup::kClassID));
    // The wrappers are fetched before this call because they must outlive their native components.
    // Getters and setters on such a wrapper raise the managed exception instead of reaching freed
    // memory.
    DestroyObjectImmediate(&canvasObject, 1);
    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { canvas->get_renderMode(); }).first);
    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { canvas->set_sortingOrder(1); }).first);
    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { group->get_alpha(); }).first);
}

TEST_F(CanvasBindingTest, CanvasRendererMembersReachTheNativeRenderer)
{
    // The element is not parented under this canvas. That leaves its depth at -1 further down.
    NewCanvas();
    ::GameObject& element = NewObject("Element", "RectTransform", "CanvasRenderer");
    ::UI::CanvasRenderer& native = *static_cast<::UI::CanvasRenderer*>(
        element.FindComponentByExactClassID(::UI::CanvasRenderer::kClassID));
    CanvasRenderer* renderer = Wrap<CanvasRenderer>(&native);

    // Four different channel values, so a swapped channel would show. The colour is checked once
    // through the managed getter and once on the native renderer.
    renderer->SetColor(Color(0.5f, 0.25f, 1.0f, 0.75f));
    const Color color = renderer->GetColor();
    EXPECT_FLOAT_EQ(0.25f, color.g);
    EXPECT_FLOAT_EQ(0.75f, native.GetColor().a);
    // The in-place forms reach the same binding.
    renderer->SetColorAt(Color(0.125f, 0.5f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(0.125f, native.GetColor().r);
    // Filled with 9s, which no colour set here contains, so a getter that wrote nothing into its
    // argument would be caught.
    Color inPlace(9.0f, 9.0f, 9.0f, 9.0f);
    renderer->GetColorInto(inPlace);
    EXPECT_FLOAT_EQ(0.5f, inPlace.g);
    EXPECT_FLOAT_EQ(1.0f, inPlace.a);

    // The native clip rect's w holds the height, 40. A form that stored the far edge would give 2
    // + 40 = 42.
    renderer->EnableRectClipping(Rect(1.0f, 2.0f, 30.0f, 40.0f));
    EXPECT_TRUE(native.GetRectClipping());
    EXPECT_FLOAT_EQ(40.0f, native.GetClipRect().w);
    renderer->DisableRectClipping();
    EXPECT_FALSE(native.GetRectClipping());

    // The material is built from shader source text, which also creates a shader. Both belong to
    // this test and are destroyed near its end.
    Ref<Material> material = zembla::New<Material>(
        zembla::String::FromUtf8(
            "Shader \"Renderer Test\" { SubShader { Pass { Program \"vp\" { SubProgram { \"v\" } } "
            "Program \"fp\" { SubProgram { \"f\" } } } } }")
            .Get());
    // Three slots accept the indices 0 to 2, and a slot that has not been filled reads as null.
    renderer->set_materialCount(3);
    EXPECT_EQ(3, renderer->get_materialCount());
    EXPECT_TRUE(renderer->GetMaterial(2).IsNull());
    renderer->SetMaterial(material, 1);
    EXPECT_EQ(material.Get(), renderer->GetMaterial(1).Get());
    {
        LogCapture log;
        // Both calls below are out of range: index 3 with three material slots, and pop index 0
        // while the pop count is still zero. Each logs the error and carries on, with no exception
        // raised.
        log.Expect("Failed setting material. Index is out of bounds.", 2);
        renderer->SetMaterial(material, 3);
        renderer->SetPopMaterial(material, 0);
    }
    // The count must grow before a pop material is set. With two slots, index 1 is now valid.
    renderer->set_popMaterialCount(2);
    renderer->SetPopMaterial(material, 1);
    EXPECT_EQ(2, native.GetPopMaterialCount());
    // The pop slot is compared by native pointer: it must hold the same native material that the
    // managed wrapper stands for.
    EXPECT_EQ(static_cast<void*>(native.GetPopMaterial(1)), material->GetCachedPtr());
    renderer->set_hasPopInstruction(true);
    EXPECT_TRUE(native.GetHasPopInstruction());

    // A texture as the second argument selects the older overload, where the form used above takes
    // a slot index. It makes sure there is at least one slot and never shrinks the count, so three
    // stay three here, and zero becomes one after Clear.
    renderer->SetMaterial(material, Ref<Texture>());
    EXPECT_EQ(3, renderer->get_materialCount()) << "the older form keeps a larger count";
    EXPECT_EQ(material.Get(), renderer->GetMaterial().Get());

    EXPECT_EQ(-1, renderer->get_absoluteDepth()) << "not gathered";
    Ref<Mesh> mesh = zembla::New<Mesh>();
    ::Mesh* nativeMesh = static_cast<::Mesh*>(mesh->GetCachedPtr());
    renderer->SetMesh(mesh);
    EXPECT_TRUE(renderer->get_hasMoved());
    EXPECT_TRUE(native.GetChanges() & 0x20);

    renderer->set_cull(true);
    EXPECT_TRUE(renderer->get_cull());
    EXPECT_TRUE(native.GetCull());
    // Clear drops the materials and puts the colour back to white: green was 0.5 before this and
    // reads 1 afterwards. Cull was switched on just before to show that it survives.
    renderer->Clear();
    EXPECT_EQ(0, renderer->get_materialCount());
    EXPECT_FLOAT_EQ(1.0f, renderer->GetColor().g);
    EXPECT_TRUE(renderer->get_cull()) << "Clear keeps the cull switch";
    renderer->SetMaterial(material, Ref<Texture>());
    EXPECT_EQ(1, renderer->get_materialCount()) << "the older form needs one slot";
    // The mesh, material and shader are not in the fixture's list, so they are released by hand.
    DestroyObjectImmediate(nativeMesh, 0);
    // The shader is reached through the material, so it must be fetched before the material is
    // destroyed.
    Shader* shader = material->get_shader().Get();
    Object::DestroyImmediate(material.Get());
    Object::DestroyImmediate(shader);

    DestroyObjectImmediate(&element, 1);
    // Taken off the list because it is already destroyed, and teardown would otherwise destroy it
    // again.
    std::erase(m_Created, &element);
    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { renderer->Clear(); }).first);
    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { renderer->get_hasMoved(); }).first);
}

TEST_F(CanvasBindingTest, UtilityTestsAndSnapsThroughItsBindings)
{
    Canvas* canvas = NewCanvas();
    canvas->set_renderMode(kRenderModeScreenSpaceOverlay);
    ::GameObject& element = NewObject("Element", "RectTransform", nullptr);
    ::RectTransform& rect = *DynamicCastToRectTransform(element.GetTransformPtr());
    rect.SetSizeDelta(Vector2f(100.0f, 50.0f));
    // With its pivot in the middle, the 100 by 50 rect covers x from 150 to 250 and y from 75 to
    // 125. The first point tested, (150, 100), lies exactly on the left edge and counts as inside.
    rect.SetPosition(Vector3f(200.0f, 100.0f, 0.0f));
    RectTransform* managedRect = Wrap<RectTransform>(&rect);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(Ref<RectTransform>(managedRect),
                                                                   Vector2(150.0f, 100.0f), Ref<Camera>()));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(Ref<RectTransform>(managedRect),
                                                                    Vector2(0.0f, 0.0f), Ref<Camera>()));
    // A missing rect answers false here, unlike the plane conversions, which raise a null
    // reference for it.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(Ref<RectTransform>(), Vector2(0.0f, 0.0f),
                                                                    Ref<Camera>()));

    // The overlay canvas sits at (160, 120) unscaled: the element's point
    // (10.3, 7.6) is (50.3, -12.4) in canvas space and snaps to (50, -12).
    const Vector2 snapped = RectTransformUtility::PixelAdjustPoint(
        Vector2(10.3f, 7.6f), Ref<Transform>(managedRect), Ref<Canvas>(canvas));
    // The element is offset from the canvas by (200 - 160, 100 - 120) = (40, -20). Taking that off
    // the snapped point (50, -12) gives (10, 8) in the element's own space.
    EXPECT_NEAR(10.0f, snapped.x, 1e-4f);
    EXPECT_NEAR(8.0f, snapped.y, 1e-4f);
    const Vector2 unchanged = RectTransformUtility::PixelAdjustPoint(
        Vector2(10.3f, 7.6f), Ref<Transform>(managedRect), Ref<Canvas>());
    // Without a canvas there is no pixel grid to snap to, and the point comes back as it was.
    EXPECT_FLOAT_EQ(10.3f, unchanged.x);

    // A null rect gives an empty result, while a null canvas gives the rect unadjusted. Its x is
    // -50 because the pivot sits halfway along a width of 100.
    const Rect none = RectTransformUtility::PixelAdjustRect(Ref<RectTransform>(), Ref<Canvas>(canvas));
    EXPECT_FLOAT_EQ(0.0f, none.width);
    const Rect same = RectTransformUtility::PixelAdjustRect(Ref<RectTransform>(managedRect), Ref<Canvas>());
    EXPECT_FLOAT_EQ(100.0f, same.width);
    EXPECT_FLOAT_EQ(-50.0f, same.x);
}
// Notes the will-render listeners in the order they run.
class WillRenderProbe : public zembla::Object
{
    ZEMBLA_CLASS(WillRenderProbe, zembla::Object)
public:
    void First() { Notes().push_back("first"); }
    void Second() { Notes().push_back("second"); }
    // The notes are shared by all probes and last for the whole process, so a test has to clear
    // them before it counts calls.
    static std::vector<std::string>& Notes()
    {
        static std::vector<std::string> s_Notes;
        return s_Notes;
    }
};

// The test looks these methods up by the names given here, so the strings must match those passed
// to FindMethod.
void ZemblaDescribe(zembla::ClassBuilder<WillRenderProbe>& c)
{
    c.Name("", "CanvasTestWillRenderProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&WillRenderProbe::First>("First", zembla::kMethodAttrPublic);
    c.Method<&WillRenderProbe::Second>("Second", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(WillRenderProbe);

TEST_F(CanvasBindingTest, WillRenderListenersRunInTheOrderAdded)
{
    // The event is static, so whatever was subscribed is kept aside and put back at the end, and
    // the test starts with no listeners.
    const Ref<WillRenderCanvases> saved = Canvas::willRenderCanvases;
    Canvas::willRenderCanvases = Ref<WillRenderCanvases>();
    WillRenderProbe::Notes().clear();
    // Raising the event with no listeners must do nothing, not fail on the null delegate.
    Canvas::SendWillRenderCanvases();
    EXPECT_TRUE(WillRenderProbe::Notes().empty());

    Ref<WillRenderProbe> probe = zembla::New<WillRenderProbe>();
    zembla::Class* probeClass = zembla::ClassOf<WillRenderProbe>();
    auto first =
        zembla::NewDelegate<WillRenderCanvases>(probe, zembla::FindMethod(probeClass, "First", 0, 0));
    auto second =
        zembla::NewDelegate<WillRenderCanvases>(probe, zembla::FindMethod(probeClass, "Second", 0, 0));
    Canvas::add_willRenderCanvases(first);
    Canvas::add_willRenderCanvases(second);
    Canvas::SendWillRenderCanvases();
    Canvas::remove_willRenderCanvases(first);
    // Forcing an update raises the event too. With the first listener removed, this adds a single
    // "second" to the pair from the call above.
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ((std::vector<std::string>{"first", "second", "second"}), WillRenderProbe::Notes());

    // The canvas module raises it through the UI module cache, built once.
    const UIScriptingClasses& classes = GetUIScriptingClasses();
    // Comparing addresses shows that both calls return the same cached object, not a fresh copy.
    EXPECT_EQ(&classes, &GetUIScriptingClasses());
    EXPECT_EQ(zembla::FindMethod(zembla::ClassOf<Canvas>(), "SendWillRenderCanvases", 0, 2),
              classes.sendWillRenderCanvases);
    ::UI::SendWillRenderAndUpdateCanvasBatches();
    // The native update reaches the managed listeners through the cached method and adds one more
    // "second".
    EXPECT_EQ((std::vector<std::string>{"first", "second", "second", "second"}), WillRenderProbe::Notes());
    // The checks above are EXPECTs, so a failed one still gets as far as this restore.
    Canvas::willRenderCanvases = saved;
}

TEST_F(CanvasBindingTest, NestedCanvasesAnswerTheirSortingRoot)
{
    ::GameObject& rootObject = NewObject("Root", "RectTransform", "Canvas");
    ::GameObject& nestedObject = NewObject("Nested", "RectTransform", "Canvas");
    nestedObject.GetTransformPtr()->SetParent(rootObject.GetTransformPtr());
    Canvas* root = Wrap<Canvas>(rootObject.FindComponentByExactClassID(::UI::Canvas::kClassID));
    Canvas* nested = Wrap<Canvas>(nestedObject.FindComponentByExactClassID(::UI::Canvas::kClassID));
    // An ASSERT, because the sorting checks below mean nothing unless parenting has made this
    // canvas a nested one.
    ASSERT_FALSE(nested->get_isRootCanvas());

    root->set_renderMode(kRenderModeScreenSpaceOverlay);
    root->set_sortingOrder(40000);
    // The order wraps as a signed 16-bit value: 40000 - 65536 = -25536.
    EXPECT_EQ(-25536, root->get_sortingOrder()) << "kept in 16 bits";
    root->set_sortingOrder(5);
    // While the nested canvas does not override sorting, its getters answer for the root. The 9
    // given here neither shows on it nor leaks into the root, and both read 5.
    nested->set_sortingOrder(9);
    nested->set_sortingLayerID(3);
    EXPECT_EQ(5, nested->get_sortingOrder());
    EXPECT_EQ(5, root->get_sortingOrder());
    EXPECT_EQ(root->get_sortingLayerID(), nested->get_sortingLayerID());
    // Only top-level canvases are in the render list: the root alone here,
    // and a canvas outside it answers the list's length.
    EXPECT_EQ(0, root->get_renderOrder());
    EXPECT_EQ(1, nested->get_renderOrder());
    nested->set_overrideSorting(true);
    // Set again after overriding is switched on, so the test does not depend on whether the
    // earlier 9 was kept.
    nested->set_sortingOrder(9);
    EXPECT_EQ(9, nested->get_sortingOrder());
    // The answer is 1 as before, but for another reason. Earlier it was the length of a list
    // holding just the root; now the nested canvas is in the list, at index 1, because its order 9
    // sorts after the root's 5.
    EXPECT_EQ(1, nested->get_renderOrder()) << "listed after the root's lower order";
    nested->set_overrideSorting(false);
    EXPECT_EQ(5, nested->get_sortingOrder());

    // A camera-space root without a camera counts as an overlay.
    root->set_renderMode(kRenderModeScreenSpaceCamera);
    EXPECT_EQ(kRenderModeScreenSpaceOverlay, root->get_renderMode());
}

TEST_F(CanvasBindingTest, StreamsSplitAndRebuildVertices)
{
    auto vertices = zembla::New<zembla::List<UIVertex>>();
    for (int i = 0; i < 6; ++i)
    {
        // Each vertex is a copy of the simple one, marked by its number in x and ten times that in
        // red, so a rebuilt vertex can be traced back to its source.
        UIVertex v = UIVertex::simpleVert;
        v.position = Vector3(static_cast<float>(i), 0.0f, 0.0f);
        v.color = Color32(static_cast<uint8_t>(10 * i), 0, 0, 255);
        vertices->Add(v);
    }
    auto positions = zembla::New<zembla::List<Vector3>>();
    auto colors = zembla::New<zembla::List<Color32>>();
    auto uv0S = zembla::New<zembla::List<Vector2>>();
    auto uv1S = zembla::New<zembla::List<Vector2>>();
    auto normals = zembla::New<zembla::List<Vector3>>();
    auto tangents = zembla::New<zembla::List<Vector4>>();
    auto indices = zembla::New<zembla::List<int32_t>>();
    CanvasRenderer::SplitUIVertexStreams(vertices, positions, colors, uv0S, uv1S, normals, tangents, indices);
    // Splitting gives one index per vertex, 0 to 5 in order, without merging any.
    ASSERT_EQ(6, indices->get_Count());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(i, indices->get_Item(i));
    EXPECT_EQ(-1.0f, normals->get_Item(5).z);

    // The index list is replaced to show that rebuilding follows the indices and not the streams:
    // {2, 0} yields two vertices from six positions. The first is source vertex 2, with x 2 and
    // red 20, and the second is source vertex 0.
    indices->Clear();
    indices->Add(2);
    indices->Add(0);
    auto rebuilt = zembla::New<zembla::List<UIVertex>>();
    CanvasRenderer::CreateUIVertexStream(rebuilt, positions, colors, uv0S, uv1S, normals, tangents, indices);
    ASSERT_EQ(2, rebuilt->get_Count());
    EXPECT_EQ(2.0f, rebuilt->get_Item(0).position.x);
    EXPECT_EQ(20, rebuilt->get_Item(0).color.r);
    EXPECT_EQ(0.0f, rebuilt->get_Item(1).position.x);
    EXPECT_EQ(1.0f, rebuilt->get_Item(1).tangent.x);
}

// Sizes count vertices and are rounded up to whole quads. Of the large sizes tried at the end,
// INT32_MAX - 2 is the smallest for which adding 3 to round up would overflow 32 bits.
TEST_F(CanvasBindingTest, SetVerticesHandsOverTwoTrianglesAQuad)
{
    NewCanvas();
    ::GameObject& element = NewObject("Element", "RectTransform", "CanvasRenderer");
    ::UI::CanvasRenderer& native = *static_cast<::UI::CanvasRenderer*>(
        element.FindComponentByExactClassID(::UI::CanvasRenderer::kClassID));
    CanvasRenderer* renderer = Wrap<CanvasRenderer>(&native);
    // Eight vertices make two quads. Size 5 therefore still fits once rounded up to 8, while size
    // 9 needs a third quad and is refused.
    Ref<zembla::Array<UIVertex>> vertices = zembla::Array<UIVertex>::New(8);
    for (int i = 0; i < 8; ++i)
    {
        vertices->Data()[i] = UIVertex::simpleVert;
        vertices->Data()[i].position = Vector3(static_cast<float>(i), static_cast<float>(i % 2), 0.0f);
    }

    // A quad starting at vertex b gives the triangles b, b+1, b+2 and b+2, b+3, b. The cases share
    // one renderer and run in order, so the later, smaller sizes show that indices from a bigger
    // call do not linger.
    const struct
    {
        int32_t size;
        std::vector<uint16_t> indices;
    } cases[] = {{0, {}},
                 {4, {0, 1, 2, 2, 3, 0}},
                 {8, {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}},
                 {5, {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}},
                 // Fewer quads than the call before.
                 {4, {0, 1, 2, 2, 3, 0}},
                 {0, {}}};
    for (const auto& c : cases)
    {
        renderer->SetVertices(vertices, c.size);
        const SharedMeshData* data = native.GetMeshData();
        ASSERT_NE(nullptr, data) << c.size;
        std::vector<uint16_t> indices(data->GetIndexCount());
        // With no indices, data() may be null on either side, and memcpy must not be given a null
        // pointer even for zero bytes.
        if (!indices.empty())
            std::memcpy(indices.data(), data->GetIndexBuffer().data(), indices.size() * sizeof(uint16_t));
        EXPECT_EQ(c.indices, indices) << c.size;
        // Rounds up to a multiple of four: 5 gives 8 / 4 * 4 = 8, 4 gives 7 / 4 * 4 = 4, and 0
        // stays 0.
        EXPECT_EQ((c.size + 3) / 4 * 4, static_cast<int32_t>(data->GetVertexCount())) << c.size;
    }

    // Sizes near INT_MAX ask for more quads than the array holds, counted without overflow.
    for (const int32_t size : {9, INT32_MAX - 2, INT32_MAX})
        EXPECT_EQ("System.IndexOutOfRangeException",
                  RaisedException([&] { renderer->SetVertices(vertices, size); }).first)
            << size;
    // The size would be valid, so it is the missing array alone that raises this.
    EXPECT_EQ("System.NullReferenceException",
              RaisedException([&] { renderer->SetVertices(Ref<zembla::Array<UIVertex>>(), 4); }).first);
}

TEST_F(CanvasBindingTest, SetVerticesAgainWithTheSameSizeAllocatesNothing)
{
    NewCanvas();
    ::GameObject& element = NewObject("Element", "RectTransform", "CanvasRenderer");
    ::UI::CanvasRenderer& native = *static_cast<::UI::CanvasRenderer*>(
        element.FindComponentByExactClassID(::UI::CanvasRenderer::kClassID));
    CanvasRenderer* renderer = Wrap<CanvasRenderer>(&native);
    Ref<zembla::Array<UIVertex>> vertices = zembla::Array<UIVertex>::New(400);
    for (int i = 0; i < 400; ++i)
    {
        const int quad = i / 4;
        vertices->Data()[i] = UIVertex::simpleVert;
        vertices->Data()[i].position = Vector3(static_cast<float>(quad), static_cast<float>(i % 4), 0.0f);
    }
    // The first call may allocate, since the shared mesh and its buffers have to come from
    // somewhere. Only the repeat is measured.
    renderer->SetVertices(vertices, 400);
    // Changed between the calls, so a second call that skipped the copy because the size was the
    // same would be noticed at the end.
    vertices->Data()[399].position = Vector3(7.0f, 8.0f, 9.0f);

    // Both counters are read right before the measured call, after the array has been edited. The
    // collector's total counts bytes ever allocated, so a collection in between cannot hide an
    // allocation.
    const uint64_t mallocs = CountedMallocs();
    const size_t managedBytes = GC_get_total_bytes();
    renderer->SetVertices(vertices, 400);
    EXPECT_EQ(0u, CountedMallocs() - mallocs) << "native heap blocks";
    EXPECT_EQ(0u, GC_get_total_bytes() - managedBytes) << "managed bytes";

    const SharedMeshData* data = native.GetMeshData();
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(400u, data->GetVertexCount());
    // 400 vertices are 100 quads, at six indices each.
    EXPECT_EQ(600u, data->GetIndexCount());
    // Points at the last vertex, the one edited between the two calls.
    const StrideIterator positions = data->GetVertexData().MakeStrideIterator(kShaderChannelVertex, 399);
    Vector3f last;
    std::memcpy(&last, positions.data, sizeof(last));
    EXPECT_EQ(Vector3f(7.0f, 8.0f, 9.0f), last) << "the second call's vertices reached the renderer";
}

TEST_F(CanvasBindingTest, ScreenPointsMeetTheRectsPlane)
{
    // Without a camera, the screen point is used directly as x and y, and the ray starts at z -100
    // and runs along positive z.
    const Ray ray = RectTransformUtility::ScreenPointToRay(Ref<Camera>(), Vector2(10.0f, 20.0f));
    EXPECT_EQ(10.0f, ray.get_origin().x);
    EXPECT_EQ(20.0f, ray.get_origin().y);
    EXPECT_EQ(-100.0f, ray.get_origin().z);
    EXPECT_EQ(1.0f, ray.get_direction().z);

    ::GameObject& element = NewObject("Element", "RectTransform", nullptr);
    ::RectTransform& rect = *DynamicCastToRectTransform(element.GetTransformPtr());
    // The unrotated rect lies in the plane z = 5, so the ray for (110, 40) meets it at (110, 40,
    // 5). Relative to the rect that is (110 - 100, 40 - 50) = (10, -10).
    rect.SetPosition(Vector3f(100.0f, 50.0f, 5.0f));
    Ref<RectTransform> managedRect(Wrap<RectTransform>(&rect));
    Vector3 world;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToWorldPointInRectangle(managedRect, Vector2(110.0f, 40.0f),
                                                                         Ref<Camera>(), world));
    EXPECT_FLOAT_EQ(5.0f, world.z);
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(managedRect, Vector2(110.0f, 40.0f),
                                                                         Ref<Camera>(), local));
    EXPECT_FLOAT_EQ(10.0f, local.x);
    EXPECT_FLOAT_EQ(-10.0f, local.y);
    // A null rect raises here, where the contains test answers false.
    EXPECT_EQ("System.NullReferenceException",
              RaisedException(
                  [&]
                  {
                      RectTransformUtility::ScreenPointToWorldPointInRectangle(
                          Ref<RectTransform>(), Vector2(0, 0), Ref<Camera>(), world);
                  })
                  .first);
}

// The local point in one call against the world point through the rect's
// InverseTransformPoint, bit for bit, with the rect and its parent moved,
// turned and scaled; a plane behind the ray's origin is not met.
TEST_F(CanvasBindingTest, ALocalPointInARectangleIsItsWorldPointThroughTheRectsInverse)
{
    ::GameObject& parentObject = NewObject("Parent", "RectTransform", nullptr);
    ::GameObject& element = NewObject("Element", "RectTransform", nullptr);
    ::Transform& parent = *parentObject.GetTransformPtr();
    ::Transform& rect = *element.GetTransformPtr();
    ASSERT_TRUE(rect.SetParent(&parent));
    Ref<RectTransform> managedRect(Wrap<RectTransform>(&rect));
    const Quaternionf unit(0.0f, 0.0f, 0.0f, 1.0f);
    const Vector3f one(1.0f, 1.0f, 1.0f);
    struct Case
    {
        const char* what;
        Vector3f parentPosition;
        Quaternionf parentRotation;
        Vector3f parentScale;
        Quaternionf rotation;
        Vector2 screenPoint;
        // Whether the ray reaches the rect's plane. When it does not, the local point is expected
        // to be zero.
        bool meets;
    };
    // The two rects' own rotations are 45 degrees about z and 30 degrees about x. In the last case
    // the parent is at z -200, behind the ray's start at -100, so a ray running forwards cannot
    // meet it.
    const Case cases[] = {
        {"moved", Vector3f(100.0f, 50.0f, 5.0f), unit, one, unit, Vector2(110.0f, 40.0f), true},
        {"turned and scaled under a turned parent", Vector3f(3.5f, -7.25f, 2.0f),
         Quaternionf(0.1f, 0.3f, -0.2f, 0.9f), Vector3f(1.5f, 0.75f, -2.0f),
         Quaternionf(0.0f, 0.0f, 0.38268343f, 0.92387953f), Vector2(17.25f, -3.5f), true},
        {"tilted towards the ray", Vector3f(-20.0f, 8.0f, 40.0f), unit, Vector3f(0.5f, 2.0f, 1.0f),
         Quaternionf(0.25881905f, 0.0f, 0.0f, 0.96592583f), Vector2(-31.0f, 12.5f), true},
        {"behind the ray's origin", Vector3f(0.0f, 0.0f, -200.0f), unit, one, unit, Vector2(10.0f, 10.0f),
         false},
    };
    for (const Case& c : cases)
    {
        // The same two objects serve every case, so each transform value that a case varies is set
        // on every pass and nothing carries over from the one before.
        parent.SetLocalPosition(c.parentPosition);
        parent.SetLocalRotationNormalized(c.parentRotation);
        parent.SetLocalScale(c.parentScale);
        rect.SetLocalRotationNormalized(c.rotation);
        Vector3 world;
        const bool worldMet = RectTransformUtility::ScreenPointToWorldPointInRectangle(
            managedRect, c.screenPoint, Ref<Camera>(), world);
        // Starts at 7 so that a miss which left the output untouched would differ from the
        // expected zero.
        Vector2 local(7.0f, 7.0f);
        EXPECT_EQ(c.meets, RectTransformUtility::ScreenPointToLocalPointInRectangle(
                               managedRect, c.screenPoint, Ref<Camera>(), local))
            << c.what;
        // Both conversions must agree on whether the plane is met. The check stops the test on a
        // mismatch, because the world point is used next.
        ASSERT_EQ(c.meets, worldMet) << c.what;
        const Vector3 expected =
            c.meets ? managedRect->InverseTransformPoint(world) : Vector3(0.0f, 0.0f, 0.0f);
        // Compares the bytes, not the values, so a difference in the last bit or in the sign of
        // zero counts as a failure.
        EXPECT_EQ(0, std::memcmp(&expected.x, &local.x, sizeof(float)))
            << c.what << ": " << expected.x << " " << local.x;
        EXPECT_EQ(0, std::memcmp(&expected.y, &local.y, sizeof(float)))
            << c.what << ": " << expected.y << " " << local.y;
    }

    Vector2 local(7.0f, 7.0f);
    EXPECT_EQ("System.NullReferenceException",
              RaisedException(
                  [&]
                  {
                      RectTransformUtility::ScreenPointToLocalPointInRectangle(
                          Ref<RectTransform>(), Vector2(0, 0), Ref<Camera>(), local);
                  })
                  .first);
    DestroyObjectImmediate(&element, 1);
    // Already destroyed, so it leaves the teardown list. The managed reference stays in use below
    // as a wrapper without a native rect.
    std::erase(m_Created, &element);
    local = Vector2(7.0f, 7.0f);
    EXPECT_EQ("System.NullReferenceException",
              RaisedException(
                  [&]
                  {
                      RectTransformUtility::ScreenPointToLocalPointInRectangle(managedRect, Vector2(0, 0),
                                                                               Ref<Camera>(), local);
                  })
                  .first)
        << "a destroyed rect";
    // The output argument is a reference, so what was written before the exception is still
    // visible after it: the 7 has become 0.
    EXPECT_EQ(0.0f, local.x) << "the point is cleared before the rect is read";
}

TEST_F(CanvasBindingTest, LayoutFlipsMirrorAndTranspose)
{
    ::GameObject& parentObject = NewObject("Parent", "RectTransform", nullptr);
    ::GameObject& childObject = NewObject("Child", "RectTransform", nullptr);
    childObject.GetTransformPtr()->SetParent(parentObject.GetTransformPtr());
    RectTransform* parent = Wrap<RectTransform>(parentObject.GetTransformPtr());
    RectTransform* child = Wrap<RectTransform>(childObject.GetTransformPtr());
    // Parent and child get the same layout, so that the child's values show which calls reach
    // children.
    for (RectTransform* rect : {parent, child})
    {
        rect->set_anchorMin(Vector2(0.1f, 0.0f));
        rect->set_anchorMax(Vector2(0.3f, 1.0f));
        rect->set_pivot(Vector2(0.25f, 0.5f));
        rect->set_anchoredPosition(Vector2(5.0f, 7.0f));
    }

    // Mirrors x alone. The pivot goes from 0.25 to 0.75 and the anchored x from 5 to -5. The
    // anchors swap as they mirror, which keeps min below max: 1 - 0.3 = 0.7 and 1 - 0.1 = 0.9.
    RectTransformUtility::FlipLayoutOnAxis(Ref<RectTransform>(parent), 0, false, false);
    EXPECT_NEAR(0.75f, parent->get_pivot().x, 1e-6f);
    EXPECT_EQ(0.5f, parent->get_pivot().y);
    EXPECT_NEAR(0.7f, parent->get_anchorMin().x, 1e-6f);
    EXPECT_NEAR(0.9f, parent->get_anchorMax().x, 1e-6f);
    EXPECT_EQ(1.0f, parent->get_anchorMax().y);
    EXPECT_NEAR(-5.0f, parent->get_anchoredPosition().x, 1e-4f);
    EXPECT_NEAR(7.0f, parent->get_anchoredPosition().y, 1e-4f);

    // Keeping the positioning flips only the rect's pivot; its children flip fully.
    RectTransformUtility::FlipLayoutOnAxis(Ref<RectTransform>(parent), 0, true, true);
    EXPECT_NEAR(0.25f, parent->get_pivot().x, 1e-6f);
    EXPECT_NEAR(0.7f, parent->get_anchorMin().x, 1e-6f);
    // The child goes from 0.25 to 0.75 in this one call. Had the earlier, non-recursive flip
    // reached it as well, it would be back at 0.25.
    EXPECT_NEAR(0.75f, child->get_pivot().x, 1e-6f);
    EXPECT_NEAR(0.7f, child->get_anchorMin().x, 1e-6f);
    EXPECT_NEAR(-5.0f, child->get_anchoredPosition().x, 1e-4f);
    // The axis is 0 or 1. Any index past those, such as 2, is out of range.
    EXPECT_EQ("System.IndexOutOfRangeException",
              RaisedException(
                  [&] { RectTransformUtility::FlipLayoutOnAxis(Ref<RectTransform>(parent), 2, true, false); })
                  .first);

    // Unequal pivot and size values, so that swapping x and y is visible: (0.2, 0.8) becomes (0.8,
    // 0.2) and 100 by 30 becomes 30 by 100.
    parent->set_pivot(Vector2(0.2f, 0.8f));
    parent->set_sizeDelta(Vector2(100.0f, 30.0f));
    RectTransformUtility::FlipLayoutAxes(Ref<RectTransform>(parent), true, false);
    EXPECT_NEAR(0.8f, parent->get_pivot().x, 1e-6f);
    EXPECT_NEAR(0.2f, parent->get_pivot().y, 1e-6f);
    EXPECT_NEAR(30.0f, parent->get_sizeDelta().x, 1e-4f);
    EXPECT_NEAR(100.0f, parent->get_sizeDelta().y, 1e-4f);
    EXPECT_NEAR(0.7f, parent->get_anchorMin().x, 1e-6f) << "positioning kept";
    // Without keeping the positioning, the anchors are transposed too, so the 0.7 that was in the
    // minimum's x moves to its y.
    RectTransformUtility::FlipLayoutAxes(Ref<RectTransform>(parent), false, false);
    EXPECT_NEAR(0.7f, parent->get_anchorMin().y, 1e-6f);
    EXPECT_EQ(Vector2(0.0f, 0.0f).x, RectTransformUtility::GetTransposed(Vector2(1.0f, 0.0f)).x);
}
} // namespace
} // namespace OrvexEngine::testing
