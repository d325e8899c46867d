/*
 * Gives UI tests a fixed-size screen and short ways to make game objects, canvases and cameras,
 * plus a component that counts canvas messages. Objects made without a parent are remembered by
 * the fixture and destroyed in its destructor, before the screen manager is reset. Children are
 * left to their parents. The lookup helpers return references without checking, so they suit
 * objects known to have the component.
 */
#pragma once

#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasGroup.h"
#include "Runtime/UI/Canvas/CanvasManager.h"

// A component that counts the canvas messages its game object receives.
class CanvasMessageListener : public Component
{
public:
    // The same ID serves for registering the class, for its message handlers and for finding the
    // component in ListenerOf.
    static constexpr int kClassID = 323;

    CanvasMessageListener(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }

    // Public because the handlers reach the counters through pointers to members. Nothing here
    // resets them, so setup such as parenting may already have counted by the time a test looks.
    int groupChanged = 0;
    int hierarchyChanged = 0;
    int dimensionsChanged = 0;
};

// Game objects with rect transforms, destroyed with the fixture; a screen of
// the given size while the fixture lives.
class UIFixture : public ::testing::Test
{
public:
    explicit UIFixture(int width = 320, int height = 240)
    {
        SetScreenManager(new FixedScreen(width, height));
    }
    ~UIFixture() override
    {
        // The screen manager stays in place until the last object is gone, as canvases may still
        // ask for the screen's size.
        for (GameObject* object : m_Roots)
            DestroyObjectImmediate(object, 0);
        SetScreenManager(nullptr);
    }

    // A game object with a rect transform (or a plain transform) and the
    // named components, under the parent with its local values kept,
    // activated unless asked not to.
    GameObject& Make(const char* name, GameObject* parent, std::initializer_list<const char*> components,
                     bool activate = true, const char* transform = "RectTransform")
    {
        GameObject& object = CreateGameObjectWithHideFlags(name, false, 0, transform, nullptr);
        // Components go on before parenting and activation, so the object is complete when it is
        // activated.
        for (const char* component : components)
            AddComponentByName(object, component, nullptr);
        // Only parentless objects are recorded. A child goes with its parent, and recording it as
        // well would destroy it twice.
        if (parent != nullptr)
            object.GetTransform().SetParent(&parent->GetTransform(), Transform::kLocalPositionStays);
        else
            m_Roots.push_back(&object);
        if (activate)
            object.Activate();
        return object;
    }
    UI::Canvas& MakeCanvas(const char* name, GameObject* parent = nullptr,
                           int renderMode = UI::kScreenSpaceOverlay)
    {
        // Made inactive so that the render mode is already set when the canvas is activated.
        GameObject& object = Make(name, parent, {"Canvas"}, false);
        UI::Canvas& canvas = CanvasOf(object);
        canvas.SetRenderMode(renderMode);
        object.Activate();
        return canvas;
    }
    Camera& MakeCamera(const char* name, GameObject* parent = nullptr)
    {
        // Uses a plain transform, so RectOf is not for this object.
        GameObject& object = Make(name, parent, {"Camera"}, true, "Transform");
        return *static_cast<Camera*>(object.FindComponentByExactClassID(Camera::kClassID));
    }

    // Destroys a game object made here (at once).
    void Destroy(GameObject& object)
    {
        // Forgotten first, so the destructor does not destroy it again. For a child there is
        // nothing to erase.
        std::erase(m_Roots, &object);
        DestroyObjectImmediate(&object, 0);
    }

    static UI::Canvas& CanvasOf(GameObject& object)
    {
        return *static_cast<UI::Canvas*>(object.FindComponentByExactClassID(UI::Canvas::kClassID));
    }
    static UI::CanvasGroup& GroupOf(GameObject& object)
    {
        return *static_cast<UI::CanvasGroup*>(object.FindComponentByExactClassID(UI::CanvasGroup::kClassID));
    }
    static CanvasMessageListener& ListenerOf(GameObject& object)
    {
        return *static_cast<CanvasMessageListener*>(
            object.FindComponentByExactClassID(CanvasMessageListener::kClassID));
    }
    static RectTransform& RectOf(GameObject& object)
    {
        // The object must have been made with a rect transform; one made with "Transform" has none
        // to return.
        return *DynamicCastToRectTransform(object.GetTransformPtr());
    }
    static RectTransform& RectOf(UI::Canvas& canvas) { return RectOf(canvas.GetGameObject()); }
    static UI::CanvasManager& Manager() { return UI::GetCanvasManager(); }

private:
    // Plain pointers that are not told when an object goes, so a root should be destroyed early
    // only through Destroy.
    std::vector<GameObject*> m_Roots;
};
