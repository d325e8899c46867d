#include "managed/UI/Layout/CanvasScaler.h"

#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Display.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Serialization.h"

#include <cmath>

namespace OrvexEngine
{
using zembla::Ref;

namespace
{
constexpr float kMinimumResolution = 0.00001f;

float AwayFromZero(float value)
{
    if (value > -kMinimumResolution && value < kMinimumResolution)
        return value < 0.0f ? -kMinimumResolution : kMinimumResolution;
    return value;
}

zembla::Object* RequiresCanvas()
{
    return zembla::New<RequiresComponentsAttribute>(Ref<zembla::SystemType>(TypeOf<Canvas>())).AsObject();
}
} // namespace

void CanvasScaler::Ctor()
{
    m_ReferencePixelsPerUnit = 100.0f;
    m_ScaleFactor = 1.0f;
    m_ReferenceResolution = Vector2(800.0f, 600.0f);
    m_PhysicalUnit = PhysicalUnit::Points;
    m_FallbackDpi = 96.0f;
    m_SpriteDpi = 96.0f;
    m_DynamicPixelsPerUnit = 1.0f;
    m_PrevScaleFactor = 1.0f;
    m_PrevReferencePixelsPerUnit = 100.0f;
}

void CanvasScaler::set_referenceResolution(Vector2 value)
{
    m_ReferenceResolution = Vector2(AwayFromZero(value.x), AwayFromZero(value.y));
}

float CanvasScaler::UnitsPerInch(PhysicalUnit unit)
{
    switch (unit)
    {
    case PhysicalUnit::Centimeters:
        return 2.54f;
    case PhysicalUnit::Millimeters:
        return 25.4f;
    case PhysicalUnit::Inches:
        return 1.0f;
    case PhysicalUnit::Points:
        return 72.0f;
    case PhysicalUnit::Picas:
        return 6.0f;
    default:
        return 1.0f;
    }
}

void CanvasScaler::OnEnable()
{
    UIBehaviour::OnEnable();
    m_Canvas = Ref<Canvas>(GetComponent<Canvas>());
    ApplyScaling();
}

void CanvasScaler::OnDisable()
{
    PushScaleFactor(1.0f);
    PushReferencePixelsPerUnit(100.0f);
    UIBehaviour::OnDisable();
}

void CanvasScaler::ApplyScaling()
{
    Canvas* canvas = m_Canvas.Get();
    if (!OrvexEngine::Object::op_Implicit(canvas) || !canvas->get_isRootCanvas())
        return;
    if (canvas->get_renderMode() == kRenderModeWorldSpace)
    {
        ApplyWorldCanvas();
        return;
    }
    switch (m_ScaleMode)
    {
    case CanvasScaleMode::FixedPixelSize:
        ApplyFixedPixelSize();
        break;
    case CanvasScaleMode::ScaleWithScreen:
        ApplyScaleWithScreen();
        break;
    case CanvasScaleMode::FixedPhysicalSize:
        ApplyFixedPhysicalSize();
        break;
    default:
        break;
    }
}

void CanvasScaler::ApplyWorldCanvas()
{
    PushScaleFactor(m_DynamicPixelsPerUnit);
    PushReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::ApplyFixedPixelSize()
{
    PushScaleFactor(m_ScaleFactor);
    PushReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::ApplyScaleWithScreen()
{
    float width = static_cast<float>(Screen::get_width());
    float height = static_cast<float>(Screen::get_height());
    if (Screen::get_fullScreen())
    {
        const int32_t display = m_Canvas->get_targetDisplay();
        Ref<zembla::Array<Ref<Display>>> displays = Display::get_displays();
        if (!displays.IsNull() && display >= 0 && display < displays->Length())
        {
            Display* target = (*displays)[display].Get();
            width = static_cast<float>(target->get_renderingWidth());
            height = static_cast<float>(target->get_renderingHeight());
        }
    }
    const float rx = width / m_ReferenceResolution.x;
    const float ry = height / m_ReferenceResolution.y;
    float scale;
    switch (m_ScreenFitMode)
    {
    case ScreenFitMode::BlendWidthHeight:
    {
        const float logWidth = std::log2(rx);
        const float logHeight = std::log2(ry);
        scale = std::pow(2.0f, Mathf::Lerp(logWidth, logHeight, m_WidthHeightBlend));
        break;
    }
    case ScreenFitMode::Expand:
        scale = rx < ry ? rx : ry;
        break;
    case ScreenFitMode::Shrink:
        scale = rx > ry ? rx : ry;
        break;
    // A fit mode of corrupted data: the canvas keeps the factor pushed last.
    default:
        scale = m_PrevScaleFactor;
        break;
    }
    PushScaleFactor(scale);
    PushReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::ApplyFixedPhysicalSize()
{
    float dpi = Screen::get_dpi();
    if (dpi == 0.0f)
        dpi = m_FallbackDpi;
    const float unitsPerInch = UnitsPerInch(m_PhysicalUnit);
    PushScaleFactor(dpi / unitsPerInch);
    PushReferencePixelsPerUnit(unitsPerInch * m_ReferencePixelsPerUnit / m_SpriteDpi);
}

void CanvasScaler::PushScaleFactor(float value)
{
    if (value == m_PrevScaleFactor)
        return;
    m_Canvas->set_scaleFactor(value);
    m_PrevScaleFactor = value;
}

void CanvasScaler::PushReferencePixelsPerUnit(float value)
{
    if (value == m_PrevReferencePixelsPerUnit)
        return;
    m_Canvas->set_referencePixelsPerUnit(value);
    m_PrevReferencePixelsPerUnit = value;
}

void ZemblaDescribe(zembla::ClassBuilder<CanvasScaleMode>& c)
{
    c.Name("OrvexEngine.UI", "CanvasScaleMode").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(CanvasScaleMode);

void ZemblaDescribe(zembla::ClassBuilder<ScreenFitMode>& c)
{
    c.Name("OrvexEngine.UI", "ScreenFitMode").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(ScreenFitMode);

void ZemblaDescribe(zembla::ClassBuilder<PhysicalUnit>& c)
{
    c.Name("OrvexEngine.UI", "PhysicalUnit").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(PhysicalUnit);

void ZemblaDescribe(zembla::ClassBuilder<CanvasScaler>& c)
{
    using S = CanvasScaler;
    c.Name("OrvexEngine.UI", "CanvasScaler").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>("Layout/Canvas Scaler");
    c.Attribute<RequiresComponentsAttribute>(&RequiresCanvas);
    ZEMBLA_FIELD(c, S, m_ScaleMode, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_ReferencePixelsPerUnit, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_ScaleFactor, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_ReferenceResolution, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_ScreenFitMode, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_WidthHeightBlend, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_PhysicalUnit, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_FallbackDpi, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_SpriteDpi, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_DynamicPixelsPerUnit, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, S, m_Canvas, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, S, m_PrevScaleFactor, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, S, m_PrevReferencePixelsPerUnit,
                 zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.Method<&S::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&S::get_scaleMode>("get_scaleMode", kAccessor);
    c.Method<&S::set_scaleMode>("set_scaleMode", kAccessor);
    c.Method<&S::get_referencePixelsPerUnit>("get_referencePixelsPerUnit", kAccessor);
    c.Method<&S::set_referencePixelsPerUnit>("set_referencePixelsPerUnit", kAccessor);
    c.Method<&S::get_scaleFactor>("get_scaleFactor", kAccessor);
    c.Method<&S::set_scaleFactor>("set_scaleFactor", kAccessor);
    c.Method<&S::get_referenceResolution>("get_referenceResolution", kAccessor);
    c.Method<&S::set_referenceResolution>("set_referenceResolution", kAccessor);
    c.Method<&S::get_screenFitMode>("get_screenFitMode", kAccessor);
    c.Method<&S::set_screenFitMode>("set_screenFitMode", kAccessor);
    c.Method<&S::get_widthHeightBlend>("get_widthHeightBlend", kAccessor);
    c.Method<&S::set_widthHeightBlend>("set_widthHeightBlend", kAccessor);
    c.Method<&S::get_physicalUnit>("get_physicalUnit", kAccessor);
    c.Method<&S::set_physicalUnit>("set_physicalUnit", kAccessor);
    c.Method<&S::get_fallbackDpi>("get_fallbackDpi", kAccessor);
    c.Method<&S::set_fallbackDpi>("set_fallbackDpi", kAccessor);
    c.Method<&S::get_spriteDpi>("get_spriteDpi", kAccessor);
    c.Method<&S::set_spriteDpi>("set_spriteDpi", kAccessor);
    c.Method<&S::get_dynamicPixelsPerUnit>("get_dynamicPixelsPerUnit", kAccessor);
    c.Method<&S::set_dynamicPixelsPerUnit>("set_dynamicPixelsPerUnit", kAccessor);
    constexpr uint32_t kOverride = zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual;
    c.Method<&S::OnEnable>("OnEnable", kOverride);
    c.Method<&S::OnDisable>("OnDisable", kOverride);
    c.Method<&S::Update>("Update", kOverride);
    c.Method<&S::ApplyScaling>("ApplyScaling", kOverride);
    c.Method<&S::ApplyWorldCanvas>("ApplyWorldCanvas", kOverride);
    c.Method<&S::ApplyFixedPixelSize>("ApplyFixedPixelSize", kOverride);
    c.Method<&S::ApplyScaleWithScreen>("ApplyScaleWithScreen", kOverride);
    c.Method<&S::ApplyFixedPhysicalSize>("ApplyFixedPhysicalSize", kOverride);
    c.Method<&S::PushScaleFactor>("PushScaleFactor", zembla::kMethodAttrFamily);
    c.Method<&S::PushReferencePixelsPerUnit>("PushReferencePixelsPerUnit", zembla::kMethodAttrFamily);
}
ZEMBLA_REGISTER(CanvasScaler);
} // namespace OrvexEngine
