/*
 * Provides what the managed UI tests share: a fixture that gives each test its own script world,
 * helpers that build rects and canvases, and probe components for events, raycasts and canvas
 * updates. The element probe writes what happens to it into one process-wide list of strings,
 * which tests compare with the expected order. The fixture clears that list around each test, and
 * the probes' public or private fields let a test script what they do.
 */
#include "managed/UI/tests/ManagedUITestSupport.h"

#include "managed/OrvexEngine/Canvas.h"

#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/UI/Graphics/CanvasUpdateRegistry.h"

namespace ui_test
{
using namespace OrvexEngine;

// Created at first use and shared by all tests in the process. The caller gets the list itself, so
// it can both add to it and clear it.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// The check comes before the game object is touched, so a callback that arrives after the
// destruction can still be noted.
std::string NameOf(Component* component)
{
    if (!OrvexEngine::Object::op_Implicit(component))
        return "<destroyed>";
    return component->get_gameObject()->get_name()->ToUtf8();
}

// The stage is noted before anything else, so the note is there even if the call raises.
// Afterwards the probe does what its fields ask for, and a field left null or false does nothing.
void ElementProbe::RebuildForStage(CanvasUpdateStage stage)
{
    Calls().push_back(NameOf(this) + " stage " + std::to_string(static_cast<int>(stage)));
    if (stage == CanvasUpdateStage::Layout)
    {
        if (!graphicFromLayout.IsNull())
            CanvasUpdateRegistry::RegisterForGraphicRebuild(graphicFromLayout);
        if (!layoutFromLayout.IsNull())
        {
            // The answer goes into the list, for example "A registered B" or "A refused B", so a
            // test can see whether the registry took an element during its own layout pass.
            const bool added = CanvasUpdateRegistry::TryRegisterForLayoutRebuild(layoutFromLayout);
            Calls().push_back(NameOf(this) + (added ? " registered " : " refused ") +
                              NameOf(layoutFromLayout.Get()));
        }
        // Raises last, after the registrations above have been made.
        if (raiseAtLayout)
            zembla::RaiseInvalidOperationException("layout stage failed on purpose");
    }
    // Asks for a layout from within the graphic pass; unlike the attempt above, its outcome is not
    // noted.
    if (stage == CanvasUpdateStage::BeforeRender && !layoutFromGraphic.IsNull())
        CanvasUpdateRegistry::RegisterForLayoutRebuild(layoutFromGraphic);
}

// Notes the call before raising, so a test can tell that the element was reached.
void ElementProbe::OnLayoutPassDone()
{
    Calls().push_back(NameOf(this) + " layout done");
    if (raiseOnLayoutDone)
        zembla::RaiseInvalidOperationException("layout done failed on purpose");
}

void ElementProbe::OnGraphicPassDone()
{
    Calls().push_back(NameOf(this) + " graphic done");
}

// The list is cleared after the world is made, which also drops notes taken while it was being set
// up.
void ManagedUITest::SetUp()
{
    m_World = std::make_unique<script_world::ScriptWorld>();
    Calls().clear();
}

void ManagedUITest::TearDown()
{
    // The world goes first: components may still note calls while they are taken down, and the
    // clear below removes those too.
    m_World.reset();
    Calls().clear();
}

// Seven Float properties with their starting values make up the useful part of this shader; the
// two program bodies are single letters rather than shader code.
const char* const kStencilTestShader = R"(Shader "Stencil Test UI" {
    Properties {
        _StencilRef ("Ref", Float) = 0
        _StencilPass ("Pass", Float) = 0
        _StencilCompare ("Compare", Float) = 8
        _StencilReadMask ("Read", Float) = 255
        _StencilWriteMask ("Write", Float) = 255
        _ColorWriteMask ("Colour", Float) = 15
        _AlphaClip ("Clip", Float) = 0
    }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

// Anchors and pivot are left as created. The size is written as a size delta, which equals width
// and height as long as the anchors coincide.
OrvexEngine::RectTransform* ManagedUITest::NewRect(const char* name, OrvexEngine::GameObject* parent, float x,
                                                   float y, float width, float height)
{
    OrvexEngine::GameObject* object = NewObject(name, parent);
    OrvexEngine::RectTransform* rect = object->AddComponent<OrvexEngine::RectTransform>();
    rect->set_anchoredPosition(OrvexEngine::Vector2{x, y});
    rect->set_sizeDelta(OrvexEngine::Vector2{width, height});
    return rect;
}

// A fixed 200 x 200 rect at the origin, which gets its Canvas after the RectTransform.
OrvexEngine::GameObject* ManagedUITest::NewCanvas(const char* name, OrvexEngine::GameObject* parent)
{
    OrvexEngine::GameObject* object = NewRect(name, parent, 0, 0, 200, 200)->get_gameObject();
    object->AddComponent<OrvexEngine::Canvas>();
    return object;
}

// Described without any interface, so it is a plain behaviour that handles no events.
void ZemblaDescribe(zembla::ClassBuilder<BehaviourProbe>& c)
{
    c.Name("", "UITestBehaviourProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(BehaviourProbe);

void ZemblaDescribe(zembla::ClassBuilder<ClickAndSelectProbe>& c)
{
    c.Name("", "UITestClickAndSelectProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Implements<IPointerClickHandler>();
    c.Implements<ISelectHandler>();
    c.Method<&ClickAndSelectProbe::OnPointerClick>("OnPointerClick",
                                                   zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&ClickAndSelectProbe::OnSelect>("OnSelect",
                                             zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(ClickAndSelectProbe);

// Has the general handler interface alone, neither click nor select, in contrast to the probe
// above.
void ZemblaDescribe(zembla::ClassBuilder<MarkerOnlyProbe>& c)
{
    c.Name("", "UITestMarkerOnlyProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Implements<IEventHandler>();
}
ZEMBLA_REGISTER(MarkerOnlyProbe);

void RaycasterProbe::Raycast(zembla::Ref<PointerEventData> eventData,
                             zembla::Ref<zembla::List<UIRaycastResult>> results)
{
    // With no scripted list the raycaster hits nothing.
    if (scripted.IsNull())
        return;
    for (int32_t i = 0; i < scripted->get_Count(); ++i)
    {
        // Works on a copy, so the scripted entry stays unchanged and can be returned again by the
        // next raycast.
        UIRaycastResult result = scripted->get_Item(i);
        result.module = this;
        // Counts on from the hits already in the list: if another raycaster has added two, the
        // first one here gets index 2.
        result.index = static_cast<float>(results->get_Count());
        result.screenPosition = eventData->position;
        results->Add(result);
    }
}

void ZemblaDescribe(zembla::ClassBuilder<RaycasterProbe>& c)
{
    c.Name("", "UITestRaycasterProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, RaycasterProbe, camera, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, RaycasterProbe, scripted, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, RaycasterProbe, sortOrder, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, RaycasterProbe, renderOrder, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(RaycasterProbe);

// The three element references and two switches are described as private fields, while those of
// the raycaster probe are public.
void ZemblaDescribe(zembla::ClassBuilder<ElementProbe>& c)
{
    using E = ElementProbe;
    c.Name("", "UITestElementProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Implements<ICanvasElement>();
    ZEMBLA_FIELD(c, E, graphicFromLayout, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, E, layoutFromGraphic, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, E, layoutFromLayout, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, E, raiseAtLayout, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, E, raiseOnLayoutDone, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(ElementProbe);
} // namespace ui_test
