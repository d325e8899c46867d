#pragma once

// Sets, every frame, the scale factor and the reference pixels per unit of
// the root canvas on its object: a fixed scale, a scale that follows the
// screen size against a reference resolution, or one that keeps physical
// sizes from the screen's dots per inch; world-space canvases get a fixed
// density. The canvas is touched only when a value changes from the one last
// pushed; disabling the scaler gives the canvas back 1 and 100.
//
// Main thread only.

#include "managed/OrvexEngine/Canvas.h"
#include "managed/UI/UIBehaviour.h"

namespace OrvexEngine
{
enum class CanvasScaleMode : int32_t
{
    FixedPixelSize = 0,
    ScaleWithScreen = 1,
    FixedPhysicalSize = 2,
};
ZEMBLA_ENUM(CanvasScaleMode);

enum class ScreenFitMode : int32_t
{
    BlendWidthHeight = 0,
    Expand = 1,
    Shrink = 2,
};
ZEMBLA_ENUM(ScreenFitMode);

enum class PhysicalUnit : int32_t
{
    Centimeters = 0,
    Millimeters = 1,
    Inches = 2,
    Points = 3,
    Picas = 4,
};
ZEMBLA_ENUM(PhysicalUnit);

class CanvasScaler : public UIBehaviour
{
    ZEMBLA_CLASS(CanvasScaler, UIBehaviour)
public:
    void Ctor();

    // The setters only store; the canvas follows at the next ApplyScaling.
    CanvasScaleMode get_scaleMode() { return m_ScaleMode; }
    void set_scaleMode(CanvasScaleMode value) { m_ScaleMode = value; }
    float get_referencePixelsPerUnit() { return m_ReferencePixelsPerUnit; }
    void set_referencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }
    float get_scaleFactor() { return m_ScaleFactor; }
    void set_scaleFactor(float value) { m_ScaleFactor = value; }
    Vector2 get_referenceResolution() { return m_ReferenceResolution; }
    // An axis strictly between -0.00001 and 0.00001 becomes +-0.00001 (0 counts
    // as positive), so neither is ever 0.
    void set_referenceResolution(Vector2 value);
    ScreenFitMode get_screenFitMode() { return m_ScreenFitMode; }
    void set_screenFitMode(ScreenFitMode value) { m_ScreenFitMode = value; }
    float get_widthHeightBlend() { return m_WidthHeightBlend; }
    void set_widthHeightBlend(float value) { m_WidthHeightBlend = value; }
    PhysicalUnit get_physicalUnit() { return m_PhysicalUnit; }
    void set_physicalUnit(PhysicalUnit value) { m_PhysicalUnit = value; }
    float get_fallbackDpi() { return m_FallbackDpi; }
    void set_fallbackDpi(float value) { m_FallbackDpi = value; }
    float get_spriteDpi() { return m_SpriteDpi; }
    void set_spriteDpi(float value) { m_SpriteDpi = value; }
    float get_dynamicPixelsPerUnit() { return m_DynamicPixelsPerUnit; }
    void set_dynamicPixelsPerUnit(float value) { m_DynamicPixelsPerUnit = value; }

    void OnEnable() override;
    void OnDisable() override;
    virtual void Update() { ApplyScaling(); }
    // Nothing without a live root canvas.
    virtual void ApplyScaling();
    virtual void ApplyWorldCanvas();
    virtual void ApplyFixedPixelSize();
    virtual void ApplyScaleWithScreen();
    virtual void ApplyFixedPhysicalSize();

    // Give the canvas the value unless it is the one pushed last.
    void PushScaleFactor(float value);
    void PushReferencePixelsPerUnit(float value);

    // Units of the physical unit in one inch; 1 for an unknown unit.
    static float UnitsPerInch(PhysicalUnit unit);

    CanvasScaleMode m_ScaleMode;
    float m_ReferencePixelsPerUnit;
    float m_ScaleFactor;
    Vector2 m_ReferenceResolution;
    ScreenFitMode m_ScreenFitMode;
    float m_WidthHeightBlend;
    PhysicalUnit m_PhysicalUnit;
    float m_FallbackDpi;
    float m_SpriteDpi;
    float m_DynamicPixelsPerUnit;
    zembla::Ref<Canvas> m_Canvas;
    float m_PrevScaleFactor;
    float m_PrevReferencePixelsPerUnit;
};
} // namespace OrvexEngine
