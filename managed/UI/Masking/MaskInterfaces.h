#pragma once

// What masking and clipping ask of the components they act on: a material
// modifier turns the base material into the one to render with, a mask target
// recomputes its stencil depth, a clippable takes its clip rect and cull state
// from the rect mask it belongs to, and a clipper recomputes and pushes its
// clip rect once per canvas update.

#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/RectTransform.h"

namespace OrvexEngine
{
class IMaterialModifier
{
    ZEMBLA_INTERFACE(IMaterialModifier)
public:
    virtual zembla::Ref<Material> ModifyMaterial(zembla::Ref<Material> baseMaterial) = 0;

protected:
    virtual ~IMaterialModifier() = default;
};

class IMaskTarget
{
    ZEMBLA_INTERFACE(IMaskTarget)
public:
    virtual void RefreshMasking() = 0;

protected:
    virtual ~IMaskTarget() = default;
};

class IClippable
{
    ZEMBLA_INTERFACE(IClippable)
public:
    // Searches again for the rect mask this element belongs to.
    virtual void RefreshClipping() = 0;
    virtual zembla::Ref<RectTransform> get_rectTransform() = 0;
    // Culls the element when the clip rect is invalid or does not overlap it.
    virtual void UpdateCulling(Rect clipRect, bool validRect) = 0;
    // Enables rect clipping with the canvas-space rect, or disables it.
    virtual void ApplyClipRect(Rect clipRect, bool validRect) = 0;

protected:
    virtual ~IClippable() = default;
};

class IClipper
{
    ZEMBLA_INTERFACE(IClipper)
public:
    virtual void UpdateClipping() = 0;

protected:
    virtual ~IClipper() = default;
};
} // namespace OrvexEngine
