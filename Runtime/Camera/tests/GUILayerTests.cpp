/*
 * Checks which elements a camera's GUI layer draws, in what order, and which one it finds under a
 * point. Elements are registered by instance ID through free functions, and the changes stay
 * pending until a layer's Render applies them, so a hit test sees an element only after a Render.
 * Drawing is observed in two ways: test elements log themselves in a global list that SetUp
 * empties, and a recording device keeps the calls made on it.
 */
#include "Runtime/Camera/GUILayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
std::vector<std::string> s_Rendered;

// An element type of the tests: a fixed screen rectangle, and a log of the
// elements drawn. It claims the behaviour class, which is registered.
class TestElement : public GUIElement
{
public:
    TestElement(MemoryLabel label, CreationMode mode) : GUIElement(label, mode) {}
    int GetClassID() const override { return Behaviour::kClassID; }
    void RenderGUIElement(const Rectf& cameraPixelRect) override
    {
        // The width shows which rectangle the layer passed on: with the 200-pixel-wide camera, the
        // element "near" logs "near@200".
        s_Rendered.push_back(name + "@" + std::to_string(static_cast<int>(cameraPixelRect.width)));
    }
    Rectf GetScreenRect(const Rectf&) override { return rect; }

    std::string name;
    Rectf rect;

protected:
    // Left empty so that only AddGUIElement registers an element with the layer.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

class GUILayerTest : public CameraFixture
{
protected:
    GUILayerTest() : CameraFixture(200, 100), m_Scoped(&m_Device) {}
    void SetUp() override
    {
        s_Rendered.clear();
        GameObject& object = CreateGameObject("GUI Camera", "Transform", "Camera", "GUILayer", nullptr);
        m_CameraObject = &object;
        m_Camera = static_cast<Camera*>(object.FindComponentDerivedFrom(Camera::kClassID));
        m_Layer = static_cast<GUILayer*>(object.FindComponentDerivedFrom(GUILayer::kClassID));
        ASSERT_NE(nullptr, m_Layer);
    }
    void TearDown() override
    {
        for (TestElement* element : m_Elements)
            RemoveGUIElement(element->GetInstanceID());
        // Removals are only pending until a Render, so one more runs while the elements still
        // exist. Otherwise the shared registration would carry over into the next test.
        m_Layer->Render();
        for (GameObject* object : m_ElementObjects)
            DestroyObjectImmediate(object, 0);
        // Goes last, because the layer rendered above is a component of this object.
        DestroyObjectImmediate(m_CameraObject, 0);
    }
    // Makes a game object without a parent, so the local z is also its world z, and gives it a
    // test element. Registration comes last, when the name, rectangle and game object are set.
    TestElement& AddElement(const char* name, float z, uint32_t layer, Rectf rect)
    {
        GameObject& object = CreateGameObject(name, "Transform", nullptr);
        m_ElementObjects.push_back(&object);
        object.SetLayer(layer);
        object.GetTransform().SetLocalPosition(Vector3f(0.0f, 0.0f, z));
        auto* element = static_cast<TestElement*>(
            AllocateInstanceID(ProduceObjectOfClass<TestElement>(kMemBaseObject, kCreationModeRegister)));
        element->name = name;
        element->rect = rect;
        object.AttachComponent(*element);
        AddGUIElement(element->GetInstanceID());
        m_Elements.push_back(element);
        return *element;
    }

    RecordingGfxDevice m_Device;
    // Declared after the device whose address it takes, so it is built later and destroyed
    // earlier.
    ScopedGfxDevice m_Scoped;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    GUILayer* m_Layer = nullptr;
    std::vector<TestElement*> m_Elements;
    std::vector<GameObject*> m_ElementObjects;
};
} // namespace

TEST_F(GUILayerTest, WithoutElementsNothingIsHitAndTheDeviceIsUntouched)
{
    EXPECT_EQ(nullptr, m_Layer->HitTest(Vector2f(50.0f, 50.0f)));
    m_Device.ClearCalls();
    const bool sRGB = m_Device.GetSRGBWrite();
    m_Layer->Render();
    EXPECT_TRUE(m_Device.Calls().empty());
    EXPECT_EQ(sRGB, m_Device.GetSRGBWrite());
}

TEST_F(GUILayerTest, RenderDrawsByZInTheCullingMaskWithSRGBWritesOff)
{
    AddElement("far", 5.0f, 0, Rectf());
    AddElement("near", -1.0f, 0, Rectf());
    AddElement("hidden", 0.0f, 8, Rectf());
    AddElement("middle", 2.0f, 0, Rectf());
    // Masks out layer 8 alone. The element there has z 0 and would otherwise be drawn between
    // "near" and "middle".
    m_Camera->SetCullingMask(~(1u << 8));
    m_Device.SetSRGBWrite(true);
    m_Device.ClearCalls();
    m_Layer->Render();
    // Lowest z first: -1, 2, 5. "far" was added first and comes last, so the order of adding does
    // not decide.
    EXPECT_EQ((std::vector<std::string>{"near@200", "middle@200", "far@200"}), s_Rendered);
    // Switched off around the elements and put back.
    ASSERT_GE(m_Device.Calls().size(), 2u);
    EXPECT_EQ("SetSRGBWrite", m_Device.Calls().front().name);
    EXPECT_EQ(0, m_Device.Calls().front().a);
    EXPECT_EQ("SetSRGBWrite", m_Device.Calls().back().name);
    EXPECT_EQ(1, m_Device.Calls().back().a);
}

TEST_F(GUILayerTest, RemovedElementsAreNoLongerDrawn)
{
    TestElement& gone = AddElement("gone", 0.0f, 0, Rectf());
    AddElement("kept", 1.0f, 0, Rectf());
    // No Render has run since the element was added, so its addition and its removal are applied
    // together, and the removal must win.
    RemoveGUIElement(gone.GetInstanceID());
    m_Layer->Render();
    EXPECT_EQ((std::vector<std::string>{"kept@200"}), s_Rendered);
}

TEST_F(GUILayerTest, HitTestTakesTheGreatestZUnderThePoint)
{
    TestElement& low = AddElement("low", 1.0f, 0, Rectf(0.0f, 0.0f, 100.0f, 100.0f));
    TestElement& high = AddElement("high", 3.0f, 0, Rectf(40.0f, 40.0f, 20.0f, 20.0f));
    // Layer 2 never takes hits, whatever its z.
    AddElement("ignored", 9.0f, 2, Rectf(0.0f, 0.0f, 200.0f, 100.0f));
    m_Layer->Render();

    // Both rectangles contain the point, and z 3 beats z 1.
    EXPECT_EQ(&high, m_Layer->HitTest(Vector2f(50.0f, 50.0f)));
    EXPECT_EQ(&low, m_Layer->HitTest(Vector2f(10.0f, 10.0f)));
    // The rectangle's far edges are outside.
    EXPECT_EQ(&low, m_Layer->HitTest(Vector2f(60.0f, 50.0f)));
    // Only the element on layer 2 covers this point, so null shows that it is passed over and not
    // merely outranked.
    EXPECT_EQ(nullptr, m_Layer->HitTest(Vector2f(150.0f, 50.0f)));
    // Outside the camera's viewport.
    m_Camera->SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    // The viewport is now the right half, x from 100 to 200, so x 50 misses it although two
    // elements that take hits still lie there.
    EXPECT_EQ(nullptr, m_Layer->HitTest(Vector2f(50.0f, 50.0f)));
}

TEST_F(GUILayerTest, HitTestLooksOnlyAtAppliedChanges)
{
    AddElement("pending", 0.0f, 0, Rectf(0.0f, 0.0f, 200.0f, 100.0f));
    EXPECT_EQ(nullptr, m_Layer->HitTest(Vector2f(50.0f, 50.0f)));
    m_Layer->Render();
    EXPECT_NE(nullptr, m_Layer->HitTest(Vector2f(50.0f, 50.0f)));
}
