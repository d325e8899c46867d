#pragma once

#include "Runtime/Objects/Modules/ModuleInterfaces.h"

class MonoBehaviour;

// The custom animation binding of class 114: curves on "m_Enabled" switch a
// script's behaviour on and off. Registered as binding type 24 while the
// animation module is present. Main thread only (where curves are applied).
class MonoBehaviourPropertyBinding : public IAnimationBinding
{
public:
    static constexpr int kBindingType = 24;

    // 1.0 while the behaviour is enabled, else 0.0.
    float GetFloatValue(const BoundCurve& bound) const override;
    // Enables the behaviour for a value above 0.001 or below -0.001.
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bound) const override;
    // Accepts "m_Enabled" on a float curve only.
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& out) const override;
    // A bool-like value on the behaviour.
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& out) const override;
};

// Made and registered by class 114's start-up when the animation module
// answers (once), dropped by its clean-up.
void InitializeMonoBehaviourAnimationBinding();
void CleanupMonoBehaviourAnimationBinding();
const MonoBehaviourPropertyBinding* GetMonoBehaviourPropertyBinding();
