// Scripts' Canvas, CanvasGroup and RectTransformUtility over their bindings.

#include <gtest/gtest.h>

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
class CanvasScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 320; }
    int GetHeight() const override { return 240; }
};

class CanvasBindingTest : public ::testing::Test
{
protected:
    CanvasBindingTest() { SetScreenManager(new CanvasScreen); }
    ~CanvasBindingTest() override
    {
        for (::GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject, 1);
        SetScreenManager(nullptr);
    }

    ::GameObject& NewObject(const char* name, const char* transform, const char* component)
    {
        ::GameObject& gameObject = CreateGameObject(name, transform, component, nullptr);
        m_Created.push_back(&gameObject);
        return gameObject;
    }
    template <class Managed>
    static Managed* Wrap(::Object* native)
    {
        return reinterpret_cast<Managed*>(ScriptingWrapperFor(native));
    }
    Canvas* NewCanvas(const char* name = "Canvas")
    {
        ::GameObject& object = NewObject(name, "RectTransform", "Canvas");
        return Wrap<Canvas>(object.FindComponentByExactClassID(::UI::Canvas::kClassID));
    }

    std::vector<::GameObject*> m_Created;
};

TEST_F(CanvasBindingTest, CanvasMembersReachTheNativeCanvas)
{
    Canvas* canvas = NewCanvas();
    EXPECT_EQ(kRenderModeWorldSpace, canvas->get_renderMode());
    canvas->set_renderMode(kRenderModeScreenSpaceOverlay);
    EXPECT_EQ(kRenderModeScreenSpaceOverlay, canvas->get_renderMode());
    EXPECT_TRUE(canvas->get_isRootCanvas());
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
    canvas->set_worldCamera(Ref<Camera>(camera));
    EXPECT_EQ(camera, canvas->get_worldCamera().Get());
    canvas->set_renderMode(kRenderModeScreenSpaceCamera);
    EXPECT_EQ(kRenderModeScreenSpaceCamera, canvas->get_renderMode());
    canvas->set_worldCamera(Ref<Camera>());
    EXPECT_EQ(kRenderModeScreenSpaceOverlay, canvas->get_renderMode()) << "no camera: an overlay";
}

TEST_F(CanvasBindingTest, DefaultCanvasMaterialIsTheSameEveryTime)
{
    Ref<Material> first = Canvas::GetDefaultCanvasMaterial();
    EXPECT_EQ(first.Get(), Canvas::GetDefaultCanvasMaterial().Get());
}

TEST_F(CanvasBindingTest, CanvasGroupMembersReachTheNativeGroup)
{
    ::GameObject& object = NewObject("Group", "RectTransform", "CanvasGroup");
    CanvasGroup* group = Wrap<CanvasGroup>(object.FindComponentByExactClassID(::UI::CanvasGroup::kClassID));
    group->set_alpha(1.5f);
    EXPECT_FLOAT_EQ(1.0f, group->get_alpha());
    group->set_alpha(0.25f);
    EXPECT_FLOAT_EQ(0.25f, group->get_alpha());
    EXPECT_TRUE(group->get_interactable());
    EXPECT_TRUE(group->get_blocksRaycasts());
    EXPECT_TRUE(group->IsRaycastLocationValid(Vector2(0.0f, 0.0f), Ref<Camera>()));
    EXPECT_FALSE(group->get_ignoreParentGroups());
}

TEST_F(CanvasBindingTest, DestroyedCanvasAndGroupRaiseNullReference)
{
    ::GameObject& canvasObject = CreateGameObject("Canvas", "RectTransform", "Canvas", "CanvasGroup", nullptr);
    Canvas* canvas = Wrap<Canvas>(canvasObject.FindComponentByExactClassID(::UI::Canvas::kClassID));
    CanvasGroup* group = Wrap<CanvasGroup>(canvasObject.FindComponentByExactClassID(::UI::CanvasGroup::kClassID));
    DestroyObjectImmediate(&canvasObject, 1);
    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { canvas->get_renderMode(); }).first);
    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { canvas->set_sortingOrder(1); }).first);
    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { group->get_alpha(); }).first);
}

TEST_F(CanvasBindingTest, CanvasRendererMembersReachTheNativeRenderer)
{
    NewCanvas();
    ::GameObject& element = NewObject("Element", "RectTransform", "CanvasRenderer");
    ::UI::CanvasRenderer& native = *static_cast<::UI::CanvasRenderer*>(
        element.FindComponentByExactClassID(::UI::CanvasRenderer::kClassID));
    CanvasRenderer* renderer = Wrap<CanvasRenderer>(&native);

    renderer->SetColor(Color(0.5f, 0.25f, 1.0f, 0.75f));
    const Color color = renderer->GetColor();
    EXPECT_FLOAT_EQ(0.25f, color.g);
    EXPECT_FLOAT_EQ(0.75f, native.GetColor().a);

    renderer->EnableRectClipping(Rect(1.0f, 2.0f, 30.0f, 40.0f));
    EXPECT_TRUE(native.GetRectClipping());
    EXPECT_FLOAT_EQ(40.0f, native.GetClipRect().w);
    renderer->DisableRectClipping();
    EXPECT_FALSE(native.GetRectClipping());

    Ref<Material> material = zembla::New<Material>(zembla::String::FromUtf8(
        "Shader \"Renderer Test\" { SubShader { Pass { Program \"vp\" { SubProgram { \"v\" } } "
        "Program \"fp\" { SubProgram { \"f\" } } } } }").Get());
    renderer->set_materialCount(3);
    EXPECT_EQ(3, renderer->get_materialCount());
    EXPECT_TRUE(renderer->GetMaterial(2).IsNull());
    renderer->SetMaterial(material, 1);
    EXPECT_EQ(material.Get(), renderer->GetMaterial(1).Get());
    {
        LogCapture log;
        log.Expect("Failed setting material. Index is out of bounds.", 2);
        renderer->SetMaterial(material, 3);
        renderer->SetPopMaterial(material, 0);
    }
    renderer->set_popMaterialCount(2);
    renderer->SetPopMaterial(material, 1);
    EXPECT_EQ(2, native.GetPopMaterialCount());
    EXPECT_EQ(static_cast<void*>(native.GetPopMaterial(1)), material->GetCachedPtr());
    renderer->set_hasPopInstruction(true);
    EXPECT_TRUE(native.GetHasPopInstruction());

    renderer->SetMaterial(material, Ref<Texture>());
    EXPECT_EQ(1, renderer->get_materialCount());

    EXPECT_EQ(-1, renderer->get_absoluteDepth()) << "not gathered";
    Ref<Mesh> mesh = zembla::New<Mesh>();
    ::Mesh* nativeMesh = static_cast<::Mesh*>(mesh->GetCachedPtr());
    renderer->SetMesh(mesh);
    EXPECT_TRUE(renderer->get_hasMoved());
    EXPECT_TRUE(native.GetChanges() & 0x20);

    renderer->set_cull(true);
    EXPECT_TRUE(renderer->get_cull());
    EXPECT_TRUE(native.GetCull());
    renderer->Clear();
    EXPECT_EQ(0, renderer->get_materialCount());
    EXPECT_FLOAT_EQ(1.0f, renderer->GetColor().g);
    EXPECT_TRUE(renderer->get_cull()) << "Clear keeps the cull switch";
    DestroyObjectImmediate(nativeMesh, 0);
    Shader* shader = material->get_shader().Get();
    Object::DestroyImmediate(material.Get());
    Object::DestroyImmediate(shader);

    DestroyObjectImmediate(&element, 1);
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
    rect.SetPosition(Vector3f(200.0f, 100.0f, 0.0f));
    RectTransform* managedRect = Wrap<RectTransform>(&rect);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(Ref<RectTransform>(managedRect),
                                                                   Vector2(150.0f, 100.0f), Ref<Camera>()));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(Ref<RectTransform>(managedRect),
                                                                    Vector2(0.0f, 0.0f), Ref<Camera>()));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(Ref<RectTransform>(), Vector2(0.0f, 0.0f),
                                                                    Ref<Camera>()));

    // The overlay canvas sits at (160, 120) unscaled: the element's point
    // (10.3, 7.6) is (50.3, -12.4) in canvas space and snaps to (50, -12).
    const Vector2 snapped =
        RectTransformUtility::PixelAdjustPoint(Vector2(10.3f, 7.6f), Ref<Transform>(managedRect), Ref<Canvas>(canvas));
    EXPECT_NEAR(10.0f, snapped.x, 1e-4f);
    EXPECT_NEAR(8.0f, snapped.y, 1e-4f);
    const Vector2 unchanged =
        RectTransformUtility::PixelAdjustPoint(Vector2(10.3f, 7.6f), Ref<Transform>(managedRect), Ref<Canvas>());
    EXPECT_FLOAT_EQ(10.3f, unchanged.x);

    const Rect none = RectTransformUtility::PixelAdjustRect(Ref<RectTransform>(), Ref<Canvas>(canvas));
    EXPECT_FLOAT_EQ(0.0f, none.width);
    const Rect same = RectTransformUtility::PixelAdjustRect(Ref<RectTransform>(managedRect), Ref<Canvas>());
    EXPECT_FLOAT_EQ(100.0f, same.width);
    EXPECT_FLOAT_EQ(-50.0f, same.x);
}
} // namespace
} // namespace OrvexEngine::testing
