#pragma once

// The script world the managed UI tests run on, and script components that
// note what reaches them.

#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/Sprite.h"
#include "managed/UI/Events/EventHandlers.h"
#include "managed/UI/Graphics/CanvasElement.h"
#include "managed/UI/UIBehaviour.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ui_test
{
// What the probes noted, in order, as "<object name> <what>".
std::vector<std::string>& Calls();
std::string NameOf(OrvexEngine::Component* component);

// Every message of the behaviour base noted.
class BehaviourProbe : public OrvexEngine::UIBehaviour
{
    ZEMBLA_CLASS(BehaviourProbe, OrvexEngine::UIBehaviour)
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnRectTransformDimensionsChange() override { Note("OnRectTransformDimensionsChange"); }
    void OnBeforeTransformParentChanged() override { Note("OnBeforeTransformParentChanged"); }
    void OnTransformParentChanged() override { Note("OnTransformParentChanged"); }
    void OnDidApplyAnimationProperties() override { Note("OnDidApplyAnimationProperties"); }
    void OnCanvasGroupChanged() override { Note("OnCanvasGroupChanged"); }
    void OnCanvasHierarchyChanged() override { Note("OnCanvasHierarchyChanged"); }

private:
    void Note(const char* what) { Calls().push_back(NameOf(this) + " " + what); }
};

// Two handler kinds, each noting its own operation.
class ClickAndSelectProbe : public OrvexEngine::UIBehaviour,
                            public OrvexEngine::IPointerClickHandler,
                            public OrvexEngine::ISelectHandler
{
    ZEMBLA_CLASS(ClickAndSelectProbe, OrvexEngine::UIBehaviour)
public:
    void OnPointerClick(zembla::Ref<OrvexEngine::PointerEventData>) override
    {
        Calls().push_back("OnPointerClick");
    }
    void OnSelect(zembla::Ref<OrvexEngine::EventData>) override { Calls().push_back("OnSelect"); }
};

// The marker alone.
class MarkerOnlyProbe : public OrvexEngine::UIBehaviour, public OrvexEngine::IEventHandler
{
    ZEMBLA_CLASS(MarkerOnlyProbe, OrvexEngine::UIBehaviour)
};

// A raycaster whose event camera, priorities and hits are set by the test;
// each scripted hit is appended with the list's length as its index.
class RaycasterProbe : public OrvexEngine::RaycasterBase
{
    ZEMBLA_CLASS(RaycasterProbe, OrvexEngine::RaycasterBase)
public:
    void Raycast(zembla::Ref<OrvexEngine::PointerEventData> eventData,
                 zembla::Ref<zembla::List<OrvexEngine::UIRaycastResult>> results) override;
    zembla::Ref<OrvexEngine::Camera> get_eventCamera() override { return camera; }
    int32_t get_sortOrderPriority() override { return sortOrder; }
    int32_t get_renderOrderPriority() override { return renderOrder; }

    zembla::Ref<OrvexEngine::Camera> camera;
    zembla::Ref<zembla::List<OrvexEngine::UIRaycastResult>> scripted;
    int32_t sortOrder;
    int32_t renderOrder;
};

// A canvas element noting its rebuilds and done notifications; it may
// register other elements or raise from a stage, as the test sets it up.
class ElementProbe : public OrvexEngine::UIBehaviour, public OrvexEngine::ICanvasElement
{
    ZEMBLA_CLASS(ElementProbe, OrvexEngine::UIBehaviour)
public:
    void RebuildForStage(OrvexEngine::CanvasUpdateStage stage) override;
    zembla::Ref<OrvexEngine::Transform> get_elementTransform() override { return get_transform(); }
    void OnLayoutPassDone() override;
    void OnGraphicPassDone() override;
    bool IsElementDestroyed() override { return IsDestroyed(); }

    // Registered for a graphic rebuild from this element's Layout stage.
    zembla::Ref<ElementProbe> graphicFromLayout;
    // Registered for a layout rebuild from this element's BeforeRender stage.
    zembla::Ref<ElementProbe> layoutFromGraphic;
    // Tried for a layout rebuild from this element's Layout stage; the
    // result is noted.
    zembla::Ref<ElementProbe> layoutFromLayout;
    bool raiseAtLayout;
    bool raiseOnLayoutDone;
};

// A sprite of the rect of the texture (none: a sprite without one), its
// texture rect the same rect; destroyed with DestroyTestSprite.
zembla::Ref<OrvexEngine::Sprite> NewTestSprite(OrvexEngine::Texture2D* texture, OrvexEngine::Rect rect,
                                               OrvexEngine::Vector4 border, float pixelsPerUnit);
void DestroyTestSprite(OrvexEngine::Sprite* sprite);

// A shader declaring every stencil property of the UI shader and its alpha clip.
extern const char* const kStencilTestShader;

class ManagedUITest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    script_world::ScriptWorld& World() { return *m_World; }
    OrvexEngine::GameObject* NewObject(const char* name, OrvexEngine::GameObject* parent = nullptr)
    {
        return World().NewObject(name, parent);
    }
    template <class T> T* AddScript(OrvexEngine::GameObject* gameObject)
    {
        return World().AddScript<T>(gameObject);
    }
    // Centred on its parent: its rect in the parent's space is (x - w/2, y - h/2, w, h).
    OrvexEngine::RectTransform* NewRect(const char* name, OrvexEngine::GameObject* parent, float x, float y,
                                        float width, float height);
    // 200 x 200.
    OrvexEngine::GameObject* NewCanvas(const char* name, OrvexEngine::GameObject* parent = nullptr);

private:
    std::unique_ptr<script_world::ScriptWorld> m_World;
};
} // namespace ui_test
