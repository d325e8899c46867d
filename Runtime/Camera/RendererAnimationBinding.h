#pragma once

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

// Binding types under which the renderer's bindings are registered for
// class 25.
constexpr int kRendererMaterialSlotBinding = 21;
constexpr int kRendererMaterialPropertyBinding = 22;
// The float value type of bound material properties.
constexpr int kAnimationFloatValueType = 100002;

// Object-reference curves on material slots: "m_Materials.Array.data[N]".
class RendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bound) const override;
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& out) const override;
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& out) const override;
};

// Float curves on material properties: "material.NAME" (a float) or
// "material.NAME.c" with c one of r g b a (colour components) or x y z w.
// The attribute: bits 0-27 the property (name hash, then ID once bound),
// bits 28-29 the component, bit 30 colour, bit 31 float.
class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& out) const override;
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& out) const override;
    // The renderer's custom properties without what the curves wrote.
    void ClearAnimatedValues(Object& target) const override;
};

class ShaderPropertySheet;
// A new sheet (one reference, the caller's) with every property of `sheet`
// except the float and vector properties named in `removed`; texture entries
// keep their scale-offset, texel-size and decode vectors.
ShaderPropertySheet* CopyPropertiesExcept(const ShaderPropertySheet& sheet,
                                          const dynamic_array<int32_t>& removed);

void RegisterRendererAnimationBindings();
void CleanupRendererAnimationBindings();
