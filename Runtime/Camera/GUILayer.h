#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Objects/BaseClasses/Behaviour.h"
#include "Runtime/Objects/Transform/RectTransform.h"

// A screen-space GUI element: a component that draws itself into the camera's
// pixel rectangle and tells where it lies on the screen. No element type is
// part of the engine; types that derive from it register their instance IDs
// with the element registry (AddGUIElement / RemoveGUIElement).
class GUIElement : public Behaviour
{
public:
    GUIElement(MemoryLabel label, CreationMode mode) : Behaviour(label, mode) {}

    virtual void RenderGUIElement(const Rectf& cameraPixelRect) = 0;
    virtual Rectf GetScreenRect(const Rectf& cameraPixelRect) = 0;
};

// Queues an element's instance ID for addition to or removal from the
// registry; the queue is applied in order before the next render.
void AddGUIElement(int32_t instanceID);
void RemoveGUIElement(int32_t instanceID);

// The camera companion that draws the registered GUI elements after the
// camera's scene, ordered by their local z, and finds the element under a
// screen point for the scripts. It has no fields of its own.
//
// Main thread only.
class GUILayer : public Behaviour
{
public:
    static constexpr int kClassID = 92;

    GUILayer(MemoryLabel label, CreationMode mode);
    ~GUILayer() override;

    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    static void RegisterClass();
    // Create and free the element registry.
    static void InitializeClass();
    static void CleanupClass();

    // Draws the elements in the culling mask of the layer's camera.
    void Render();
    // The element with the greatest z whose screen rect holds the point;
    // null when none does or the point is outside the camera's viewport.
    GUIElement* HitTest(const Vector2f& screenPosition);

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
