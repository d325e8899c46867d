#pragma once

// The base of every script component of the canvas UI. The engine's
// life-cycle and hierarchy messages, delivered by name, reach its virtual
// operations, whose bodies are empty: a component overrides what it needs.

#include "managed/OrvexEngine/Component.h"

namespace OrvexEngine
{
class UIBehaviour : public MonoBehaviour
{
    ZEMBLA_CLASS(UIBehaviour, MonoBehaviour)
public:
    // In slot order; the names are the engine's message names.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Enabled, with the game object active in the hierarchy.
    virtual bool IsActive();
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnBeforeTransformParentChanged() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnDidApplyAnimationProperties() {}
    virtual void OnCanvasGroupChanged() {}
    virtual void OnCanvasHierarchyChanged() {}

    // The engine object is gone though this reference is still held.
    bool IsDestroyed();
};
} // namespace OrvexEngine
