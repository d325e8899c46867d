#pragma once

// A world of 0.05 s frames for the control tests, with controls whose
// highlight graphic is an image on the same object, and the colour their
// canvas renderer shows.

#include "managed/OrvexEngine/CanvasRenderer.h"
#include "managed/UI/Controls/Selectable.h"
#include "managed/UI/Graphics/Image.h"
#include "managed/UI/tests/ManagedUITestSupport.h"

#include <cmath>
#include <string>

namespace ui_test
{
class ControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_World = std::make_unique<script_world::ScriptWorld>(0.05);
        // The first frames start the clock; from here on each is 0.05 s.
        m_World->Step(3);
        Calls().clear();
    }
    void TearDown() override
    {
        m_World.reset();
        // The process-wide work mesh of the graphics goes with the test.
        if (OrvexEngine::Object::op_Implicit(OrvexEngine::Graphic::s_SharedWorkMesh.Get()))
            OrvexEngine::Object::DestroyImmediate(OrvexEngine::Graphic::s_SharedWorkMesh.Get());
        OrvexEngine::Graphic::s_SharedWorkMesh = zembla::Ref<OrvexEngine::Mesh>();
        Calls().clear();
    }
    script_world::ScriptWorld& World() { return *m_World; }

    OrvexEngine::GameObject* NewRectObject(const char* name, OrvexEngine::GameObject* parent, float x,
                                           float y, float width = 20, float height = 20)
    {
        OrvexEngine::GameObject* object = m_World->NewObject(name, parent);
        OrvexEngine::RectTransform* rect = object->AddComponent<OrvexEngine::RectTransform>();
        rect->set_anchoredPosition(OrvexEngine::Vector2{x, y});
        rect->set_sizeDelta(OrvexEngine::Vector2{width, height});
        return object;
    }
    // An image first, so that the control takes it as its highlight graphic.
    template <class T>
    T* NewControl(const char* name, OrvexEngine::GameObject* parent = nullptr, float x = 0, float y = 0)
    {
        OrvexEngine::GameObject* object = NewRectObject(name, parent, x, y);
        object->AddComponent<OrvexEngine::CanvasRenderer>();
        m_World->AddScript<OrvexEngine::Image>(object);
        return m_World->AddScript<T>(object);
    }
    static OrvexEngine::Color Shown(OrvexEngine::Graphic* graphic)
    {
        return graphic->get_canvasRenderer()->GetColor();
    }
    static OrvexEngine::Color Shown(OrvexEngine::Selectable* control)
    {
        return Shown(control->get_highlightGraphic().Get());
    }
    // Frames past a fade of the default 0.1 s.
    void Settle() { m_World->Step(4); }
    zembla::Ref<OrvexEngine::PointerEventData>
    Pointer(OrvexEngine::PointerButton button = OrvexEngine::kPointerButtonLeft)
    {
        zembla::Ref<OrvexEngine::PointerEventData> data =
            zembla::New<OrvexEngine::PointerEventData>(zembla::Ref<OrvexEngine::EventSystem>());
        data->button = button;
        return data;
    }
    zembla::Ref<OrvexEngine::EventData> Plain()
    {
        return zembla::New<OrvexEngine::EventData>(zembla::Ref<OrvexEngine::EventSystem>());
    }

private:
    std::unique_ptr<script_world::ScriptWorld> m_World;
};

inline std::string Text(OrvexEngine::Color c)
{
    auto f = [](float v) { return std::to_string(std::round(v * 1000.0f) / 1000.0f).substr(0, 5); };
    return "(" + f(c.r) + ", " + f(c.g) + ", " + f(c.b) + ", " + f(c.a) + ")";
}
} // namespace ui_test
