/*
 * Keeps a scene text's mesh in step with its input, size, scale and container. Engine messages and
 * setters only raise flags: geometryDirty says the text is queued, while m_needsRebuild and
 * m_layoutDirty say a build is due. The rebuild queue then calls RebuildForStage, which measures
 * at the layout stage and builds through PrepareForRendering before rendering. Measuring and
 * drawing share BuildTextMesh and differ by m_outputMode and the text area. Awake has to run
 * first, since it makes the mesh, the code buffer and the text info.
 */
#include "scripts/TextKit/TextKit3D.h"

#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "scripts/TextKit/TextKitArrays.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"
#include "scripts/TextKit/TextKitStyles.h"
#include "scripts/TextKit/TextKitTextInfo.h"

#include <algorithm>
#include <limits>
#include <string>

namespace text_kit
{
using OrvexEngine::Color32;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using zembla::Array;
using zembla::Ref;

namespace
{
void Warn(const std::string& message, OrvexEngine::Object* context)
{
    OrvexEngine::Debug::LogWarning(Ref<zembla::Object>(zembla::String::FromUtf8(message).AsObject()),
                                   Ref<OrvexEngine::Object>(context));
}
} // namespace

void TextKit3D::Ctor()
{
    m_texCoordOffset = Vector2(0.0f, 0.0f);
    m_texCoordLineOffset = 0.0f;
    m_rightToLeft = false;
    m_isFirstBufferAllocation = false;
    m_charBufferInitialLength = 8;
    m_meshBoundsTemplate = OrvexEngine::Bounds(Vector3(0.0f, 0.0f, 0.0f), Vector3(1000.0f, 1000.0f, 0.0f));
    // Zero means that no scale has been seen yet: LateUpdate then stores the current scale without
    // rescaling anything.
    m_lastLossyScale = Vector3(0.0f, 0.0f, 0.0f);
    m_legacyLineLength = 0.0f;
    m_legacyLineSetting = 0;
    m_autoFitContainer = false;
    m_savedAutoSizing = false;
    m_maskMode = 0;
    m_maskRectDirty = false;
    m_environmentMatrix = OrvexEngine::Matrix4x4();
    // The base is constructed last, so a virtual call made from there would already find this
    // class's fields set.
    TextKitBase::Ctor();
}

void TextKit3D::Awake()
{
    // Texts stored before the float colour kept only the byte colour.
    const OrvexEngine::Color white(1.0f, 1.0f, 1.0f, 1.0f);
    const OrvexEngine::Color stored = Color32::op_Implicit(m_textColorBytes);
    // Only a float colour still at plain white gives way. With stored bytes of (255, 0, 0, 255)
    // the text turns red; a float colour other than white is kept whatever the bytes say, and
    // white in both passes without a warning.
    if (OrvexEngine::Color::op_Equality(m_textColor, white) &&
        !OrvexEngine::Color::op_Equality(stored, white))
    {
        Warn("Text: the colour is taken from the stored byte colour.", this);
        m_textColor = stored;
    }
    m_container = Ref<TextKitContainer>(GetComponent<TextKitContainer>());
    // The renderer and mesh filter the text draws through, added when missing.
    m_meshRenderer = Ref<OrvexEngine::Renderer>(GetComponent<OrvexEngine::Renderer>());
    if (m_meshRenderer == nullptr)
        m_meshRenderer =
            Ref<OrvexEngine::Renderer>(get_gameObject()->AddComponent<OrvexEngine::MeshRenderer>());
    get_rectTransform();
    get_transform();
    OrvexEngine::MeshFilter* filter = GetComponent<OrvexEngine::MeshFilter>();
    if (filter == nullptr)
        filter = get_gameObject()->AddComponent<OrvexEngine::MeshFilter>();
    m_textMeshFilter = Ref<OrvexEngine::MeshFilter>(filter);
    if (OrvexEngine::Object::op_Equality(m_glyphMesh.Get(), nullptr))
    {
        m_glyphMesh = zembla::New<OrvexEngine::Mesh>();
        m_glyphMesh->set_hideFlags(static_cast<OrvexEngine::HideFlags>(61));
        // The filter is handed the mesh here only when the mesh is new. For a mesh that existed
        // already, OnEnable fills a filter that has none.
        if (filter != nullptr)
            filter->set_mesh(m_glyphMesh);
    }
    if (filter != nullptr)
        filter->set_hideFlags(static_cast<OrvexEngine::HideFlags>(2));
    TakeSettingsDefaults();
    ResolveFontAsset();
    m_codeBuffer = Array<int32_t>::New(m_charBufferInitialLength);
    m_currentGlyph = zembla::New<TextKitGlyph>();
    m_isFirstBufferAllocation = true;
    m_layoutInfo = zembla::New<TextKitTextInfo>(Ref<TextKitBase>(this));
    // The buffers and the text info above exist even without a font, but the return leaves the
    // size bounds and the pending flags below untouched.
    if (m_typeface == nullptr)
    {
        Ref<zembla::String> name = get_gameObject()->get_name();
        Warn("Text: the text on " + (name != nullptr ? name->ToUtf8() : std::string()) +
                 " is left without a font.",
             this);
        return;
    }
    // A bound of 0 counts as not set and is derived from the text size: size 36 gives 18 to 72.
    // Bounds that were stored are kept.
    if (m_fitMinSize == 0.0f)
        m_fitMinSize = m_textSize / 2.0f;
    if (m_fitMaxSize == 0.0f)
        m_fitMaxSize = m_textSize * 2.0f;
    // Each flag opens a different gate: m_inputDirty has the text converted to codes,
    // m_needsRebuild lets PrepareForRendering go on to a build, and m_sizeDirty lets the two
    // measuring passes run.
    m_inputDirty = true;
    m_needsRebuild = true;
    m_sizeDirty = true;
}

void TextKit3D::OnEnable()
{
    OrvexEngine::MeshFilter* filter = GetComponent<OrvexEngine::MeshFilter>();
    // A filter that already shows a mesh keeps it.
    if (filter != nullptr && filter->get_sharedMesh() == nullptr)
        filter->set_mesh(m_glyphMesh);
    MarkGeometryDirty();
}

void TextKit3D::OnDisable()
{
    TextKitRebuildQueue::Unregister(Ref<TextKitBase>(this));
}

void TextKit3D::OnDestroy()
{
    // Destroying a component does not destroy the objects it refers to, so the mesh and the
    // masking material go here. The immediate form is needed because the component also runs in
    // edit mode, as its description at the end of this code declares.
    if (!OrvexEngine::Object::op_Equality(m_glyphMesh.Get(), nullptr))
        OrvexEngine::Object::DestroyImmediate(m_glyphMesh.Get());
    if (OrvexEngine::Object::op_Implicit(m_maskingMaterial.Get()))
        OrvexEngine::Object::DestroyImmediate(m_maskingMaterial.Get());
    m_maskingMaterial = nullptr;
    TextKitRebuildQueue::Unregister(Ref<TextKitBase>(this));
}

void TextKit3D::LateUpdate()
{
    OrvexEngine::Transform* transform = get_transform();
    // The transform's flag is only read here; PrepareForRendering lowers it. Moves and turns raise
    // it too, so the scale comparison below filters those out.
    if (transform == nullptr || !transform->get_hasChanged())
        return;
    const Vector3 scale = transform->get_lossyScale();
    if (!Vector3::op_Inequality(scale, m_lastLossyScale))
        return;
    const bool pending = m_needsRebuild || m_inputDirty || m_layoutDirty;
    const bool empty = m_sourceText == nullptr || m_sourceText->get_Length() == 0;
    // A rescale divides by the old z scale, hence the test for 0. With a change pending it is left
    // out, because a build writes the coordinates anew.
    if (!pending && m_lastLossyScale.z != 0.0f && !empty)
        RescaleGlyphScale(m_lastLossyScale.z, scale.z);
    // Stored even when the rescale was skipped, so that the next ratio starts from the scale the
    // text has now.
    m_lastLossyScale = scale;
}

void TextKit3D::OnDidApplyAnimationProperties()
{
    // Animation writes the fields directly, past any setter, so the flags are raised by hand.
    // Queueing alone would not be enough: PrepareForRendering returns early unless m_needsRebuild
    // or m_layoutDirty is set.
    m_needsRebuild = true;
    m_maskRectDirty = true;
    MarkGeometryDirty();
}

void TextKit3D::OnTransformParentChanged()
{
    MarkGeometryDirty();
    // This is the flag that makes the queued pass build; MarkGeometryDirty only puts the text in
    // the queue.
    MarkLayoutDirty();
}

void TextKit3D::OnRectTransformDimensionsChange()
{
    UpdateTextArea();
    MarkGeometryDirty();
    MarkLayoutDirty();
}

OrvexEngine::Bounds TextKit3D::get_bounds()
{
    if (OrvexEngine::Object::op_Equality(m_glyphMesh.Get(), nullptr))
        return OrvexEngine::Bounds(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    return m_glyphMesh->get_bounds();
}

// A text that is also queued stays queued. When its turn comes, PrepareForRendering finds the
// flags lowered and returns, unless something changed in between.
void TextKit3D::UpdateMeshNow()
{
    PrepareForRendering();
}

void TextKit3D::MarkGeometryDirty()
{
    // The flag stays up from queueing to the end of the render stage, which limits the text to one
    // entry. An inactive text leaves it down, so a later call can still queue it.
    if (geometryDirty)
        return;
    if (!get_isActiveAndEnabled())
        return;
    TextKitRebuildQueue::RegisterForGraphic(Ref<TextKitBase>(this));
    geometryDirty = true;
}

// Raises the flag without queueing the text, so callers pair it with a registration:
// MarkGeometryDirty, or RegisterForLayout in set_autoFitContainer.
void TextKit3D::MarkLayoutDirty()
{
    if (m_layoutDirty || !get_isActiveAndEnabled())
        return;
    m_layoutDirty = true;
}

// Serves two stages and ignores the others. The layout stage does nothing unless the container is
// to fit the text.
void TextKit3D::RebuildForStage(OrvexEngine::CanvasUpdateStage stage)
{
    if (stage == OrvexEngine::CanvasUpdateStage::BeforeLayout)
    {
        if (!m_autoFitContainer)
            return;
        Ref<TextKitContainer> container = get_container();
        // The width pass has to come first: it saves the auto-fit setting that the height pass
        // restores, and leaves m_sizeDirty up so that the height pass runs as well.
        MeasurePreferredWidth();
        // Each side is replaced only while it is still at its default. A container with a width of
        // its own and a default height gets just the height.
        if (container != nullptr && container->get_defaultWidthInUse())
            container->set_width(m_cachedPreferredWidth);
        MeasurePreferredHeight();
        if (container != nullptr && container->get_defaultHeightInUse())
            container->set_height(m_cachedPreferredHeight);
        return;
    }
    if (stage != OrvexEngine::CanvasUpdateStage::BeforeRender)
        return;
    PrepareForRendering();
    // Lowered after the build, so a MarkGeometryDirty call made while the build runs finds the
    // flag still up and does not queue the text again.
    geometryDirty = false;
    m_layoutDirty = false;
}

Ref<OrvexEngine::Renderer> TextKit3D::get_meshRenderer()
{
    if (!OrvexEngine::Object::op_Implicit(m_meshRenderer.Get()))
        m_meshRenderer = Ref<OrvexEngine::Renderer>(GetComponent<OrvexEngine::Renderer>());
    return m_meshRenderer;
}

Ref<TextKitContainer> TextKit3D::get_container()
{
    // UpdateTextArea and ContainerHasDefaultSize read the field directly, so they see no container
    // until Awake or this getter has found one.
    if (m_container == nullptr)
        m_container = Ref<TextKitContainer>(GetComponent<TextKitContainer>());
    return m_container;
}

void TextKit3D::set_autoFitContainer(bool value)
{
    m_autoFitContainer = value;
    // Switching off leaves the container at the size it has; a layout pass already queued returns
    // at once.
    if (!value)
        return;
    TextKitRebuildQueue::RegisterForLayout(Ref<TextKitBase>(this));
    MarkLayoutDirty();
}

int32_t TextKit3D::get_sortingLayerID()
{
    OrvexEngine::Renderer* renderer = FindRenderer();
    return renderer != nullptr ? renderer->get_sortingLayerID() : 0;
}

void TextKit3D::set_sortingLayerID(int32_t value)
{
    if (OrvexEngine::Renderer* renderer = FindRenderer())
        renderer->set_sortingLayerID(value);
}

int32_t TextKit3D::get_sortingOrder()
{
    OrvexEngine::Renderer* renderer = FindRenderer();
    return renderer != nullptr ? renderer->get_sortingOrder() : 0;
}

void TextKit3D::set_sortingOrder(int32_t value)
{
    if (OrvexEngine::Renderer* renderer = FindRenderer())
        renderer->set_sortingOrder(value);
}

void TextKit3D::set_legacyLineLength(float)
{
    OrvexEngine::Debug::Log(Ref<zembla::Object>(
        zembla::String::FromUtf8(
            "The length of the line is now controlled by the size of the text container and margins.")
            .AsObject()));
}

bool TextKit3D::ContainerHasDefaultSize()
{
    // Both sides must be at their default; a missing container counts as not default.
    return m_container != nullptr && m_container->get_defaultWidthInUse() &&
           m_container->get_defaultHeightInUse();
}

// Margins are left, top, right, bottom in x, y, z, w. A 20 by 5 container with margins (1, 0.5, 2,
// 0.5) leaves 20 - 2 - 1 = 17 by 5 - 0.5 - 0.5 = 4. Without a container the area stays as it was.
void TextKit3D::UpdateTextArea()
{
    if (m_container == nullptr)
        return;
    const OrvexEngine::Vector4 margins = m_container->get_margins();
    m_areaWidth = m_container->get_width() - margins.z - margins.x;
    m_areaHeight = m_container->get_height() - margins.y - margins.w;
}

Ref<Array<Vector3>> TextKit3D::GetTextAreaCorners()
{
    Ref<TextKitContainer> container = get_container();
    return container != nullptr ? container->get_corners() : nullptr;
}

void TextKit3D::MeasurePreferredWidth()
{
    OrvexEngine::GameObject* owner = get_gameObject();
    if (owner == nullptr || !owner->get_activeInHierarchy())
        return;
    // Saved before the early return below, because MeasurePreferredHeight writes this value back
    // into m_autoFit.
    m_savedAutoSizing = m_autoFit;
    Ref<OrvexEngine::RectTransform> rect = get_rectTransform();
    const bool rectChanged = rect != nullptr && rect->get_hasChanged();
    if (!m_sizeDirty && !rectChanged)
        return;
    m_layoutMinWidth = 0.0f;
    m_layoutFlexWidth = 0.0f;
    // Mode 2 makes the build measure only; it goes back to 0 right after, or the next drawing
    // build would measure as well.
    m_outputMode = 2;
    // An auto-fitting text is measured at its largest size. m_textSize keeps that value
    // afterwards, and PrepareForRendering clamps it to the bounds.
    if (m_autoFit)
        m_textSize = m_fitMaxSize;
    // With no limit on either side no line has to wrap for lack of room, so the pass sees the
    // text's full width.
    m_areaWidth = std::numeric_limits<float>::infinity();
    m_areaHeight = std::numeric_limits<float>::infinity();
    if (m_inputDirty || m_truncated)
        ConvertInputToCodes();
    BuildTextMesh();
    m_outputMode = 0;
    // Replaces the infinite area by the container's real one.
    UpdateTextArea();
    // Lets PrepareForRendering past its early return, so that a drawing build follows the
    // measuring one.
    m_layoutDirty = true;
}

void TextKit3D::MeasurePreferredHeight()
{
    OrvexEngine::GameObject* owner = get_gameObject();
    if (owner == nullptr || !owner->get_activeInHierarchy())
        return;
    Ref<OrvexEngine::RectTransform> rect = get_rectTransform();
    const bool rectChanged = rect != nullptr && rect->get_hasChanged();
    if (!m_sizeDirty && !rectChanged)
    {
        m_sizeDirty = false;
        return;
    }
    m_layoutMinHeight = 0.0f;
    m_layoutFlexHeight = 0.0f;
    m_outputMode = 2;
    if (m_autoFit)
        m_savedAutoSizing = true;
    // Auto-fit is off for this pass, so the height is taken at the current m_textSize. Only the
    // height is opened up; the area's width still limits the lines.
    m_autoFit = false;
    m_areaHeight = std::numeric_limits<float>::infinity();
    BuildTextMesh();
    m_autoFit = m_savedAutoSizing;
    m_outputMode = 0;
    UpdateTextArea();
    m_layoutDirty = true;
    // Ends the measuring round that the width pass began; until the size is marked again or the
    // rectangle changes, both passes return early.
    m_sizeDirty = false;
}

void TextKit3D::PrepareForRendering()
{
    m_buildPassCount = 0;
    UpdateTextArea();
    OrvexEngine::Transform* transform = get_transform();
    // This comes before the check for pending work because a changed container raises
    // m_needsRebuild itself. The container's own flag is looked at only when the transform has
    // changed too.
    if (transform != nullptr && transform->get_hasChanged())
    {
        transform->set_hasChanged(false);
        if (m_container != nullptr && m_container->get_hasChanged())
        {
            UpdateTextArea();
            m_maskRectDirty = true;
            m_needsRebuild = true;
            m_container->set_hasChanged(false);
        }
    }
    // New input alone does not pass here: whoever raises m_inputDirty must also raise one of these
    // two flags, as Awake does. A mask refresh that is due waits for the next build as well.
    if (!m_needsRebuild && !m_layoutDirty)
        return;
    if (m_maskRectDirty)
    {
        RefreshMaskRect();
        m_maskRectDirty = false;
    }
    if (m_inputDirty || m_truncated)
    {
        ConvertInputToCodes();
    }
    // Size 100 with bounds 18 to 72 becomes 72. std::clamp requires that the lower bound is not
    // above the upper one.
    if (m_autoFit)
        m_textSize = std::clamp(m_textSize, m_fitMinSize, m_fitMaxSize);
    // Each build starts its size search from the full range, with no adjustments or retries
    // carried over from the previous build.
    m_fitUpperBound = m_fitMaxSize;
    m_fitLowerBound = m_fitMinSize;
    m_fitLineGapAdjust = 0.0f;
    m_fitWidthAdjust = 0.0f;
    m_charWrapRetryCount = 0;
    m_wrapAnywhere = false;
    m_truncated = false;
    // Lowered before the build, so that an m_needsRebuild raised while it runs is still set
    // afterwards.
    m_needsRebuild = false;
    m_layoutDirty = false;
    BuildTextMesh();
}

int32_t TextKit3D::SizeTextBuffers(Ref<Array<int32_t>> codes)
{
    return SizeSingleMeshBuffers(codes, m_isFirstBufferAllocation);
}

void TextKit3D::GrowMeshBuffers(int32_t quadCount)
{
    (*m_layoutInfo->meshes)[0].Resize(quadCount);
    if (!OrvexEngine::Object::op_Equality(m_glyphMesh.Get(), nullptr))
        m_glyphMesh->set_bounds(m_meshBoundsTemplate);
}

void TextKit3D::RescaleGlyphScale(float oldScale, float newScale)
{
    if (m_layoutInfo == nullptr)
        return;
    TextKitMeshBuffers& buffers = (*m_layoutInfo->meshes)[0];
    if (buffers.texCoords1 == nullptr)
        return;
    for (int32_t v = 0; v < buffers.texCoords1->Length(); ++v)
    {
        Vector2& uv = (*buffers.texCoords1)[v];
        // The scale is a factor of y, so dividing by the old and multiplying by the new replaces
        // it: 0.5 going from scale 1 to 2 becomes 1. The old scale must not be 0, which LateUpdate
        // checks. The array is changed in place, so buffers and mesh stay alike.
        uv.y = uv.y / oldScale * newScale;
    }
    if (!OrvexEngine::Object::op_Equality(m_glyphMesh.Get(), nullptr))
        m_glyphMesh->set_uv2(buffers.texCoords1);
}

void TextKit3D::EmptyMesh()
{
    if (m_layoutInfo == nullptr)
        return;
    TextKitMeshBuffers& buffers = (*m_layoutInfo->meshes)[0];
    // Buffers without a mesh take the text's own before they are cleared. Before Awake there is no
    // text info and nothing happens.
    if (buffers.mesh == nullptr)
        buffers.mesh = m_glyphMesh;
    buffers.ClearVertices();
}

// Uses the z scale, the same axis LateUpdate passes to RescaleGlyphScale; with different axes the
// ratio would not match what was built.
float TextKit3D::SecondCoordinateScale()
{
    OrvexEngine::Transform* transform = get_transform();
    return transform != nullptr ? transform->get_lossyScale().z : 1.0f;
}

void TextKit3D::BuildTextMesh()
{
    GenerateTextMesh();
}

namespace
{
// Awake adds a missing renderer or mesh filter but only looks the container up, so this
// requirement is what asks for one.
zembla::Object* RequiresContainerRendererAndFilter()
{
    return zembla::New<OrvexEngine::RequiresComponentsAttribute>(
               Ref<zembla::SystemType>(OrvexEngine::TypeOf<TextKitContainer>()),
               Ref<zembla::SystemType>(OrvexEngine::TypeOf<OrvexEngine::MeshRenderer>()),
               Ref<zembla::SystemType>(OrvexEngine::TypeOf<OrvexEngine::MeshFilter>()))
        .AsObject();
}
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<TextKit3D>& c)
{
    using T = TextKit3D;
    c.Name("", "TextKit3D").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Mesh/Glyphora");
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequiresContainerRendererAndFilter);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    // These fields are not public, so the stored ones also need the SerializeField attribute. The
    // run-time ones are marked as not serialized and get their values from Ctor, Awake or later
    // use.
    constexpr uint32_t kStored = zembla::kFieldAttrFamily;
    constexpr uint32_t kRunTime = zembla::kFieldAttrFamily | zembla::kFieldAttrNotSerialized;
    ZEMBLA_FIELD(c, T, m_texCoordOffset, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, T, m_texCoordLineOffset, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, T, m_rightToLeft, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, T, m_lastLossyScale, kRunTime);
    ZEMBLA_FIELD(c, T, m_meshRenderer, kRunTime);
    ZEMBLA_FIELD(c, T, m_textMeshFilter, kRunTime);
    ZEMBLA_FIELD(c, T, m_isFirstBufferAllocation, kRunTime);
    ZEMBLA_FIELD(c, T, m_charBufferInitialLength, kRunTime);
    ZEMBLA_FIELD(c, T, m_meshBoundsTemplate, kRunTime);
    ZEMBLA_FIELD(c, T, m_maskRectDirty, kRunTime);
    ZEMBLA_FIELD(c, T, m_maskMode, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, T, m_environmentMatrix, kRunTime);
    ZEMBLA_FIELD(c, T, m_container, kRunTime);
    ZEMBLA_FIELD(c, T, m_legacyLineLength, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, T, m_legacyLineSetting, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, T, m_autoFitContainer, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, T, m_savedAutoSizing, kRunTime);
    ZEMBLA_FIELD(c, T, m_maskingMaterial, kRunTime);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    // The engine finds its messages by name, so these strings must keep their exact spelling;
    // being private does not hide them from it.
    constexpr uint32_t kMessage = zembla::kMethodAttrPrivate;
    c.Method<&T::Awake>("Awake", kMessage);
    c.Method<&T::OnEnable>("OnEnable", kMessage);
    c.Method<&T::OnDisable>("OnDisable", kMessage);
    c.Method<&T::OnDestroy>("OnDestroy", kMessage);
    c.Method<&T::LateUpdate>("LateUpdate", kMessage);
    c.Method<&T::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", kMessage);
    c.Method<&T::OnTransformParentChanged>("OnTransformParentChanged", kMessage);
    c.Method<&T::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kMessage);
    c.Method<&T::UpdateMeshNow>("UpdateMeshNow", zembla::kMethodAttrPublic);
    c.Method<&T::get_bounds>("get_bounds", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&T::get_mesh>("get_mesh", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&T::get_meshRenderer>("get_meshRenderer",
                                   zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(TextKit3D);
} // namespace text_kit
