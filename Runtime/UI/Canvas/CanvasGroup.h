#pragma once

#include <cstdint>

#include "Runtime/Objects/BaseClasses/Behaviour.h"

class Transform;

namespace UI
{
// Fades and gates a UI sub-tree: its alpha multiplies the alpha of every UI
// element and canvas below it; the interactable and blocks-raycasts switches
// are stored for the managed event system and controls. Every change that can
// alter the inherited alpha below is announced with "OnCanvasGroupChanged" to
// the group's game object and all its descendants.
//
// Main thread only; no locks.
class CanvasGroup : public Behaviour
{
public:
    static constexpr int kClassID = 225;

    CanvasGroup(MemoryLabel label, CreationMode mode);
    ~CanvasGroup() override;

    int GetClassID() const override { return kClassID; }
    // The Behaviour part, "m_Alpha", three bools, alignment.
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;

    float GetAlpha() const { return m_Alpha; }
    // Stores the value clamped to 0 to 1 and notifies, when it differs from the stored one.
    void SetAlpha(float alpha);
    bool GetInteractable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { m_Interactable = interactable; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { m_BlocksRaycasts = blocks; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore) { m_IgnoreParentGroups = ignore; }

    // "OnCanvasGroupChanged" to the hierarchy, while the game object is active in it.
    void Notify();

    static void RegisterClass();
    static void InitializeClass();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    float m_Alpha;
    bool m_Interactable;
    bool m_BlocksRaycasts;
    bool m_IgnoreParentGroups;
};

// The product of the alphas of the enabled canvas groups on the game objects
// from `from` up the parent chain, excluding `stop` (null: to the top), times
// `start`; a group that ignores its parent groups ends the walk with the
// product so far (without `start`).
float GetInheritedCanvasGroupAlpha(const Transform& from, const Transform* stop, float start);
} // namespace UI
