/*
 * Runs text on a canvas: it turns changes of input, size, hierarchy and masking into dirty flags
 * and does the costly work once, just before rendering. MarkGeometryDirty registers the component,
 * the registry calls RebuildForStage, and PrepareForRendering converts the input and starts the
 * mesh generation. The mesh goes to the canvas renderer, while inline sprites go to a separate
 * graphic manager. A second path derives m_commonMaterial, the material shown, from
 * m_unmaskedMaterial and the stencil depth. Awake has to run first, as it creates the mesh, the
 * layout info and the renderer reference that the other methods use.
 */
#include "scripts/TextKit/TextKitUI.h"

#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/UI/Graphics/CanvasUpdateRegistry.h"
#include "managed/UI/Graphics/GraphicRegistry.h"
#include "managed/UI/Layout/LayoutRebuilder.h"
#include "scripts/TextKit/TextKitInlineGraphics.h"
#include "scripts/TextKit/TextKitMeshBuffers.h"
#include "scripts/TextKit/TextKitShaderIds.h"
#include "scripts/TextKit/TextKitStencilMaterials.h"
#include "scripts/TextKit/TextKitStyles.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/TextKitValues.h"

#include <algorithm>
#include <string>

namespace text_kit
{
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using OrvexEngine::Vector4;
using zembla::Array;
using zembla::Ref;

namespace
{
// Asks the engine's equality operator instead of comparing the pointer, so an object that the
// engine reports as equal to null counts as gone even while a reference to it is still held.
bool Alive(OrvexEngine::Object* object)
{
    return !OrvexEngine::Object::op_Equality(object, nullptr);
}

// Gives an empty string for a dead or nameless object, so log messages can be joined without a
// check.
std::string NameOf(OrvexEngine::Object* object)
{
    zembla::String* name = Alive(object) ? object->get_name() : nullptr;
    return name != nullptr ? name->ToUtf8() : std::string();
}

void Log(const std::string& message)
{
    OrvexEngine::Debug::Log(Ref<zembla::Object>(zembla::String::FromUtf8(message).AsObject()));
}
} // namespace

void TextKitUI::Ctor()
{
    m_texCoordOffset = Vector2(0.0f, 0.0f);
    m_texCoordLineOffset = 0.0f;
    m_lastLossyScale = Vector3(0.0f, 0.0f, 0.0f);
    // Allocated before the base constructor runs, with the four places that GetLocalCorners fills;
    // the array is reused for each query.
    m_textAreaCorners = Array<Vector3>::New(4);
    m_isFirstBufferAllocation = false;
    m_charBufferInitialLength = 8;
    m_stencilDepth = 0;
    m_maskInset = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    m_environmentMatrix = OrvexEngine::Matrix4x4();
    m_hasAwoken = false;
    TextKitBase::Ctor();
}

// Finds or adds the two companion components, then prepares the material, the font and the working
// buffers. m_hasAwoken is set first because RefreshMasking does nothing without it.
void TextKitUI::Awake()
{
    m_hasAwoken = true;
    OrvexEngine::GameObject* owner = get_gameObject();
    m_parentCanvas = Ref<OrvexEngine::Canvas>(GetComponentInParent<OrvexEngine::Canvas>());
    m_orthographicScale = true;

    OrvexEngine::RectTransform* rect = GetComponent<OrvexEngine::RectTransform>();
    if (rect == nullptr)
        rect = owner->AddComponent<OrvexEngine::RectTransform>();
    m_cachedRectTransform = Ref<OrvexEngine::RectTransform>(rect);
    OrvexEngine::CanvasRenderer* renderer = GetComponent<OrvexEngine::CanvasRenderer>();
    if (renderer == nullptr)
        renderer = owner->AddComponent<OrvexEngine::CanvasRenderer>();
    m_textCanvasRenderer = Ref<OrvexEngine::CanvasRenderer>(renderer);

    // A mesh that is still alive is kept, so a repeated Awake does not leave an orphan behind.
    if (!Alive(m_glyphMesh.Get()))
    {
        m_glyphMesh = zembla::New<OrvexEngine::Mesh>();
        m_glyphMesh->set_hideFlags(static_cast<OrvexEngine::HideFlags>(61));
    }
    TakeSettingsDefaults();
    ResolveFontAsset();
    TextKitStyleSheet::get_instance();

    // The buffers are created ahead of the font check, so that a component without a font still
    // has a layout info to read.
    m_codeBuffer = Array<int32_t>::New(m_charBufferInitialLength);
    m_currentGlyph = zembla::New<TextKitGlyph>();
    m_isFirstBufferAllocation = true;
    m_layoutInfo = zembla::New<TextKitTextInfo>(Ref<TextKitBase>(this));
    // ResolveFontAsset leaves the typeface null when it finds no fallback either. Awake then ends
    // without raising the dirty flags, and PrepareForRendering has nothing to do until something
    // else raises them.
    if (m_typeface == nullptr)
    {
        OrvexEngine::Debug::LogWarning(
            Ref<zembla::Object>(
                zembla::String::FromUtf8("Text: the text on " + NameOf(owner) + " is left without a font.")
                    .AsObject()),
            Ref<OrvexEngine::Object>(this));
        return;
    }
    // Zero stands for a limit that was not set: a text size of 36 gets the range 18 to 72.
    if (m_fitMinSize == 0.0f)
        m_fitMinSize = m_textSize / 2.0f;
    if (m_fitMaxSize == 0.0f)
        m_fitMaxSize = m_textSize * 2.0f;
    // The three flags make the first pass convert the input, build the mesh and measure the
    // preferred size.
    m_inputDirty = true;
    m_needsRebuild = true;
    m_sizeDirty = true;
}

// Restores what OnDisable took away: the registration with the canvas, the renderer's content and
// the pending rebuild.
void TextKitUI::OnEnable()
{
    OrvexEngine::GraphicRegistry::RegisterGraphic(get_canvas(), Ref<OrvexEngine::Graphic>(this));
    if (m_parentCanvas == nullptr)
        m_parentCanvas = Ref<OrvexEngine::Canvas>(GetComponentInParent<OrvexEngine::Canvas>());
    // Looks at the renderer itself, not at a flag, to find out whether a material has to be
    // supplied again. One that is still alive is left as it is.
    if (m_textCanvasRenderer != nullptr && !Alive(m_textCanvasRenderer->GetMaterial().Get()))
    {
        if (Alive(m_commonMaterial.Get()))
        {
            ShowCommonMaterial();
        }
        else
        {
            // Raised before the call so that StencilMaterialFor replaces a held variant even if
            // the stencil id is the same.
            m_materialChanged = true;
            ApplySharedMaterial(m_unmaskedMaterial);
            RefreshMasking();
        }
        m_needsRebuild = true;
    }
    UpdateTextArea();
    MarkGeometryDirty();
    MarkLayoutDirty();
    RefreshClipping();
}

// Takes the component out of both registries and empties the renderer; the mesh and the materials
// are kept for the next OnEnable.
void TextKitUI::OnDisable()
{
    OrvexEngine::GraphicRegistry::UnregisterGraphic(get_canvas(), Ref<OrvexEngine::Graphic>(this));
    OrvexEngine::CanvasUpdateRegistry::UnregisterFromRebuild(
        Ref<OrvexEngine::ICanvasElement>::FromObject(this));
    if (m_textCanvasRenderer != nullptr)
        m_textCanvasRenderer->Clear();
    OrvexEngine::LayoutRebuilder::MarkForRebuild(get_rectTransform());
    RefreshClipping();
    // The flags must drop here, since the pending rebuild was just cancelled. Left set, they would
    // make the Mark methods return early in OnEnable, and the text would not be registered again.
    geometryDirty = false;
    m_layoutDirty = false;
}

// Gives up what the component holds. The stencil variant is returned to its pool by
// ReleaseVariant, while the instance material and the mesh are destroyed directly.
void TextKitUI::OnDestroy()
{
    OrvexEngine::GraphicRegistry::UnregisterGraphic(get_canvas(), Ref<OrvexEngine::Graphic>(this));
    if (m_stencilMaterial != nullptr)
    {
        TextKitStencilMaterials::ReleaseVariant(m_stencilMaterial);
        m_stencilMaterial = nullptr;
    }
    if (Alive(m_instanceMaterial.Get()))
        OrvexEngine::Object::DestroyImmediate(m_instanceMaterial.Get());
    m_instanceMaterial = nullptr;
    if (Alive(m_glyphMesh.Get()))
        OrvexEngine::Object::DestroyImmediate(m_glyphMesh.Get());
}

// Handles a change of world scale without a new layout: the scale stored in the texture
// coordinates is corrected in place.
void TextKitUI::LateUpdate()
{
    Ref<OrvexEngine::RectTransform> rect = get_rectTransform();
    if (rect == nullptr || !rect->get_hasChanged())
        return;
    const Vector3 scale = rect->get_lossyScale();
    if (Vector3::op_Inequality(scale, m_lastLossyScale))
    {
        // With a rebuild pending the coordinates will be written anew, so correcting them now
        // would be wasted. An old z of 0, the value set by Ctor, is excluded as well because
        // RescaleGlyphScale divides by it.
        const bool pending = m_needsRebuild || m_inputDirty || m_layoutDirty;
        const bool empty = m_sourceText == nullptr || m_sourceText->get_Length() == 0;
        if (!pending && m_lastLossyScale.z != 0.0f && !empty)
            RescaleGlyphScale(m_lastLossyScale.z, scale.z);
        // Remembered even when nothing was rescaled, so the next change is measured from the
        // current scale.
        m_lastLossyScale = scale;
    }
    // Lowers the engine's change flag, so the work is done once per change. MeasurePreferredWidth
    // and MeasurePreferredHeight read the same flag.
    rect->set_hasChanged(false);
}

// Animation has written fields directly, with no setter to note what changed, so layout and
// geometry are both marked.
void TextKitUI::OnDidApplyAnimationProperties()
{
    m_needsRebuild = true;
    MarkGeometryDirty();
    MarkLayoutDirty();
}

// A new parent can mean another canvas, another mask depth and another area, so each is looked up
// again.
void TextKitUI::OnTransformParentChanged()
{
    if (!get_isActiveAndEnabled())
        return;
    m_parentCanvas = get_canvas();
    const int32_t depth = TextKitStencilMaterials::StencilValueFor(get_gameObject());
    // The materials are touched just when the depth really changed, since RefreshMasking may
    // exchange the stencil variant.
    if (depth != m_stencilDepth)
    {
        m_stencilDepth = depth;
        RefreshMasking();
    }
    OrvexEngine::GraphicRegistry::RegisterGraphic(m_parentCanvas, Ref<OrvexEngine::Graphic>(this));
    UpdateTextArea();
    RefreshClipping();
    MarkGeometryDirty();
    MarkLayoutDirty();
    m_needsRebuild = true;
}

// Leaves m_needsRebuild alone: MarkLayoutDirty sets m_layoutDirty, which is enough to let
// PrepareForRendering through, and unchanged input is not converted again.
void TextKitUI::OnRectTransformDimensionsChange()
{
    OrvexEngine::GameObject* owner = get_gameObject();
    if (owner == nullptr || !owner->get_activeInHierarchy())
        return;
    UpdateTextArea();
    MarkGeometryDirty();
    MarkLayoutDirty();
}

// Registers once per rebuild: while the flag is up, further calls return at once. On an inactive
// component the flag stays down, so that OnEnable can still register.
void TextKitUI::MarkGeometryDirty()
{
    if (geometryDirty || !get_isActiveAndEnabled())
        return;
    geometryDirty = true;
    OrvexEngine::CanvasUpdateRegistry::RegisterForGraphicRebuild(
        Ref<OrvexEngine::ICanvasElement>::FromObject(this));
}

// Works like MarkGeometryDirty, but asks the layout system for a new pass instead of the graphic
// registry.
void TextKitUI::MarkLayoutDirty()
{
    if (m_layoutDirty || !get_isActiveAndEnabled())
        return;
    m_layoutDirty = true;
    OrvexEngine::LayoutRebuilder::MarkForRebuild(get_rectTransform());
}

// The registry calls this for several stages; the text is built in the last moment before
// rendering, after layout has settled the area. Lowering the flags afterwards lets later changes
// register again.
void TextKitUI::RebuildForStage(OrvexEngine::CanvasUpdateStage stage)
{
    if (stage != OrvexEngine::CanvasUpdateStage::BeforeRender)
        return;
    PrepareForRendering();
    geometryDirty = false;
    m_layoutDirty = false;
}

// Does nothing unless content or layout is dirty. Otherwise it resets the state of the automatic
// fit and the line breaking, then builds once.
void TextKitUI::PrepareForRendering()
{
    m_buildPassCount = 0;
    if (!m_needsRebuild && !m_layoutDirty)
        return;
    // Text that was truncated in the previous build is converted again even if the input is the
    // same, so this build starts from the full text.
    if (m_inputDirty || m_truncated)
        ConvertInputToCodes();
    // std::clamp needs a minimum that is not above the maximum, so the two fit limits must be kept
    // in that order.
    if (m_autoFit)
        m_textSize = std::clamp(m_textSize, m_fitMinSize, m_fitMaxSize);
    // The search for a fitting size starts from the full range each time. The adjustments found
    // for the previous text are dropped too, as they would narrow the new one.
    m_fitUpperBound = m_fitMaxSize;
    m_fitLowerBound = m_fitMinSize;
    m_fitLineGapAdjust = 0.0f;
    m_fitWidthAdjust = 0.0f;
    m_charWrapRetryCount = 0;
    m_wrapAnywhere = false;
    m_truncated = false;
    m_layoutDirty = false;
    BuildTextMesh();
    m_needsRebuild = false;
}

// The margins are left, top, right and bottom in x, y, z and w: a rect 200 wide with margins 10
// and 20 leaves 170. The last call is made for its effect of refreshing the stored corners.
void TextKitUI::UpdateTextArea()
{
    Ref<OrvexEngine::RectTransform> rect = get_rectTransform();
    if (rect == nullptr)
        return;
    const OrvexEngine::Rect area = rect->get_rect();
    m_areaWidth = area.get_width() - m_areaMargins.x - m_areaMargins.z;
    m_areaHeight = area.get_height() - m_areaMargins.y - m_areaMargins.w;
    GetTextAreaCorners();
}

// Returns the shared array, not a copy, so the next call overwrites what a caller holds. Without a
// rect transform the earlier contents are returned.
Ref<Array<Vector3>> TextKitUI::GetTextAreaCorners()
{
    if (m_cachedRectTransform == nullptr)
        m_cachedRectTransform = get_rectTransform();
    if (m_cachedRectTransform != nullptr)
        m_cachedRectTransform->GetLocalCorners(m_textAreaCorners);
    return m_textAreaCorners;
}

// Measures when the size is dirty or the rect has changed. m_sizeDirty is left set here, because
// the height still has to be measured from the same state.
void TextKitUI::MeasurePreferredWidth()
{
    OrvexEngine::GameObject* owner = get_gameObject();
    if (owner == nullptr || !owner->get_activeInHierarchy())
        return;
    Ref<OrvexEngine::RectTransform> rect = get_rectTransform();
    if (!m_sizeDirty && !(rect != nullptr && rect->get_hasChanged()))
        return;
    m_cachedPreferredWidth = QueryPreferredWidth();
    UpdateTextArea();
    m_layoutDirty = true;
}

// Second half of the measurement: it lowers m_sizeDirty, so it must come after
// MeasurePreferredWidth, which would otherwise find nothing to do.
void TextKitUI::MeasurePreferredHeight()
{
    OrvexEngine::GameObject* owner = get_gameObject();
    if (owner == nullptr || !owner->get_activeInHierarchy())
        return;
    Ref<OrvexEngine::RectTransform> rect = get_rectTransform();
    if (!m_sizeDirty && !(rect != nullptr && rect->get_hasChanged()))
        return;
    m_cachedPreferredHeight = QueryPreferredHeight();
    UpdateTextArea();
    m_layoutDirty = true;
    m_sizeDirty = false;
}

void TextKitUI::RefreshClipping()
{
    OrvexEngine::MaskableGraphic::RefreshClipping();
}

// Holds at most one stencil variant in m_stencilMaterial and pairs each acquire with a release
// when the variant is exchanged or no longer needed.
Ref<OrvexEngine::Material> TextKitUI::StencilMaterialFor(Ref<Material> base, int32_t stencilId)
{
    // Unmasked text uses the base material itself, so a held variant is given back.
    if (stencilId == 0 || !Alive(base.Get()))
    {
        if (m_stencilMaterial != nullptr)
        {
            TextKitStencilMaterials::ReleaseVariant(m_stencilMaterial);
            m_stencilMaterial = nullptr;
        }
        return base;
    }
    if (m_stencilMaterial == nullptr)
    {
        m_stencilMaterial = TextKitStencilMaterials::AcquireStencilVariant(base, stencilId);
        return m_stencilMaterial;
    }
    // The variant is asked which id it was made for. A destroyed one yields -1, which differs from
    // any positive id and so leads to a replacement.
    const int32_t held =
        Alive(m_stencilMaterial.Get())
            ? static_cast<int32_t>(m_stencilMaterial->GetFloat(TextKitShaderIds::StencilRefId))
            : -1;
    // The id alone cannot reveal that the base material is a different one. Callers that switch
    // the base must therefore raise m_materialChanged first, or the variant of the old base stays
    // in use.
    if (held != stencilId || m_materialChanged)
    {
        TextKitStencilMaterials::ReleaseVariant(m_stencilMaterial);
        m_stencilMaterial = TextKitStencilMaterials::AcquireStencilVariant(base, stencilId);
    }
    return m_stencilMaterial;
}

// Chooses the shown material from the mask depth and the presence of an instance material. An
// instance is owned by this text, so the stencil is applied to it directly instead of through a
// shared variant.
void TextKitUI::RefreshMasking()
{
    if (m_typeface == nullptr || !m_hasAwoken)
        return;
    TextKitShaderIds::RegisterPropertyIds();
    m_stencilDepth = TextKitStencilMaterials::StencilValueFor(get_gameObject());
    const bool hasInstance = Alive(m_instanceMaterial.Get());
    if (m_stencilDepth != 0)
    {
        if (hasInstance)
            m_commonMaterial = TextKitStencilMaterials::ApplyStencil(m_instanceMaterial, m_stencilDepth);
        else
            m_commonMaterial = StencilMaterialFor(m_unmaskedMaterial, m_stencilDepth);
        if (m_isMaskingActive)
            StartMasking();
    }
    else if (m_stencilMaterial != nullptr)
    {
        // Depth 0 while a variant is still held: the call releases it and returns the unmasked
        // material.
        m_commonMaterial = StencilMaterialFor(m_unmaskedMaterial, 0);
    }
    else if (hasInstance)
    {
        m_commonMaterial = TextKitStencilMaterials::ApplyStencil(m_instanceMaterial, 0);
    }
    else
    {
        m_commonMaterial = m_unmaskedMaterial;
    }
    m_materialChanged = false;
    ShowCommonMaterial();
    // Comes last because the padding is computed from the material just chosen.
    m_materialPadding = TextKitShaderIds::ComputePadding(m_commonMaterial, m_addExtraPadding, m_boldFromTag);
}

// Passes the main texture along with the material; a missing material goes with an empty texture.
void TextKitUI::ShowCommonMaterial()
{
    if (m_textCanvasRenderer == nullptr || !Alive(m_textCanvasRenderer.Get()))
        return;
    m_textCanvasRenderer->set_materialCount(1);
    Ref<OrvexEngine::Texture> texture =
        Alive(m_commonMaterial.Get()) ? m_commonMaterial->get_mainTexture() : Ref<OrvexEngine::Texture>();
    m_textCanvasRenderer->SetMaterial(m_commonMaterial, texture);
}

OrvexEngine::Bounds TextKitUI::get_bounds()
{
    if (!Alive(m_glyphMesh.Get()))
        return OrvexEngine::Bounds(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    return m_glyphMesh->get_bounds();
}

void TextKitUI::set_maskInset(Vector4 value)
{
    m_maskInset = value;
    RefreshMaskRect();
    m_needsRebuild = true;
}

// Returns what the renderer shows, which under a mask can be the stencil variant and not
// m_unmaskedMaterial.
Ref<OrvexEngine::Material> TextKitUI::get_material()
{
    if (m_textCanvasRenderer == nullptr || !Alive(m_textCanvasRenderer.Get()))
        return Ref<Material>();
    return m_textCanvasRenderer->GetMaterial();
}

// Compares with the shown material, so setting it again costs nothing. Raising m_materialChanged
// first makes ApplySharedMaterial fetch a variant of the new base.
void TextKitUI::set_material(Ref<Material> value)
{
    if (get_material().Get() == value.Get())
        return;
    m_materialChanged = true;
    ApplySharedMaterial(value);
    m_needsRebuild = true;
    MarkGeometryDirty();
}

// Makes sure there is a typeface with lookup tables and a material that fits it, then derives the
// shown material. If no fallback typeface is found it returns early with m_typeface still null.
void TextKitUI::ResolveFontAsset()
{
    TextKitShaderIds::RegisterPropertyIds();
    if (m_settings == nullptr)
        m_settings = TextKitSettings::get_instance();
    if (m_typeface == nullptr)
    {
        if (!FindFallbackTypeface())
            return;
        if (m_typeface->get_glyphLookup() == nullptr)
            Log("Text: the fallback font's glyph lookup is not built yet.");
        m_unmaskedMaterial = m_typeface->m_material;
    }
    else
    {
        if (m_typeface->get_glyphLookup() == nullptr)
            m_typeface->BuildLookupTables();
        Ref<Material> current = m_unmaskedMaterial;
        // A custom material is kept just as long as its main texture is this font's atlas. With
        // another atlas the glyph coordinates would point at the wrong picture, so the font's own
        // material takes over.
        const bool keeps =
            Alive(current.Get()) && current->get_mainTexture() != nullptr && m_typeface->m_atlas != nullptr &&
            current->get_mainTexture()->GetInstanceID() == m_typeface->m_atlas->GetInstanceID();
        if (!keeps)
            m_unmaskedMaterial = m_typeface->m_material;
    }
    m_commonMaterial = m_unmaskedMaterial;
    // Forces StencilMaterialFor to exchange a variant made from the previous font's material; the
    // flag is lowered once that is done.
    m_materialChanged = true;
    LookUpUnderlineGlyph();
    m_stencilDepth = TextKitStencilMaterials::StencilValueFor(get_gameObject());
    m_commonMaterial = StencilMaterialFor(m_unmaskedMaterial, m_stencilDepth);
    m_materialChanged = false;
    ApplyDepthMode();
    ShowCommonMaterial();
    ComputeMaterialPadding();
}

void TextKitUI::ApplySharedMaterial(Ref<Material> material)
{
    // Null asks for the unmasked material again. The flag is raised so that a held variant is
    // fetched anew from it.
    if (material == nullptr)
    {
        material = m_unmaskedMaterial;
        m_materialChanged = true;
    }
    m_stencilDepth = TextKitStencilMaterials::StencilValueFor(get_gameObject());
    if (m_stencilDepth == 0)
        m_unmaskedMaterial = material;
    material = StencilMaterialFor(material, m_stencilDepth);
    m_materialChanged = false;
    m_commonMaterial = material;
    ApplyDepthMode();
    ShowCommonMaterial();
    ComputeMaterialPadding();
}

// Records the material without touching the renderer; it becomes visible when RefreshMasking or
// ApplySharedMaterial next runs. Keeping it as the previous one too lets the next call name what
// it replaces.
void TextKitUI::ApplyBaseMaterial(Ref<Material> material)
{
    const std::string previous = Alive(m_previousUnmaskedMaterial.Get())
                                     ? NameOf(m_previousUnmaskedMaterial.Get())
                                     : std::string("none");
    Log("Text: base material changed from " + previous + " to " + NameOf(material.Get()) + ".");
    m_unmaskedMaterial = material;
    m_previousUnmaskedMaterial = material;
}

// Needs m_commonMaterial to be settled, so callers run it after choosing the material and before
// showing it.
void TextKitUI::ApplyDepthMode()
{
    Ref<OrvexEngine::Canvas> canvas = m_parentCanvas;
    if (canvas == nullptr || !Alive(canvas.Get()) || !Alive(m_commonMaterial.Get()))
        return;
    const bool overlay =
        canvas->get_renderMode() == OrvexEngine::kRenderModeScreenSpaceOverlay || m_drawOnTop;
    // Written into the material itself, so other texts that share this material are affected as
    // well.
    m_commonMaterial->SetFloat(TextKitShaderIds::DepthTestModeTag, overlay ? 0.0f : 4.0f);
}

// Sizes the character mesh through the base class and reserves sprite quads from the count it
// reports. The return value covers the total that the base class counted.
int32_t TextKitUI::SizeTextBuffers(Ref<Array<int32_t>> codes)
{
    int32_t sprites = 0;
    const int32_t total = SizeSingleMeshBuffers(codes, m_isFirstBufferAllocation, &sprites);
    if (sprites > 0)
    {
        // The sprite manager is looked up, and if need be added, with the first text that contains
        // a sprite; plain text does without it.
        if (m_inlineSprites == nullptr)
            m_inlineSprites = Ref<TextKitInlineGraphicManager>(GetComponent<TextKitInlineGraphicManager>());
        if (m_inlineSprites == nullptr)
            m_inlineSprites = Ref<TextKitInlineGraphicManager>(
                get_gameObject()->AddComponent<TextKitInlineGraphicManager>());
        if (m_inlineSprites != nullptr)
            m_inlineSprites->ReserveQuads(sprites);
    }
    else if (m_inlineSprites != nullptr)
    {
        // The text has lost its sprites, so the quads of the previous text must go or they would
        // stay on screen.
        m_inlineSprites->ClearQuads();
    }
    m_inlineSpriteCount = sprites;
    return total;
}

// The mesh is handed to the renderer again after the resize, so both refer to the same object.
void TextKitUI::GrowMeshBuffers(int32_t quadCount)
{
    TextKitMeshBuffers& buffers = (*m_layoutInfo->meshes)[0];
    buffers.Resize(quadCount);
    if (m_textCanvasRenderer != nullptr && Alive(m_textCanvasRenderer.Get()))
        m_textCanvasRenderer->SetMesh(buffers.mesh);
}

// Used by LateUpdate in place of a rebuild. The caller must make sure that oldScale is not zero.
void TextKitUI::RescaleGlyphScale(float oldScale, float newScale)
{
    if (m_layoutInfo == nullptr)
        return;
    TextKitMeshBuffers& buffers = (*m_layoutInfo->meshes)[0];
    if (buffers.texCoords1 == nullptr)
        return;
    for (int32_t v = 0; v < buffers.texCoords1->Length(); ++v)
    {
        Vector2& uv = (*buffers.texCoords1)[v];
        // Just y holds the scale: 0.5 at an old scale of 1 and a new one of 2 becomes 1. A
        // negative y keeps its sign as long as both scales are positive.
        uv.y = uv.y / oldScale * newScale;
    }
    if (!Alive(buffers.mesh.Get()))
        return;
    buffers.mesh->set_uv2(buffers.texCoords1);
    if (m_textCanvasRenderer != nullptr && Alive(m_textCanvasRenderer.Get()))
        m_textCanvasRenderer->SetMesh(buffers.mesh);
}

// Detaches the mesh from the renderer but keeps the mesh object, so a later build can show it
// again.
void TextKitUI::EmptyMesh()
{
    if (m_textCanvasRenderer != nullptr && Alive(m_textCanvasRenderer.Get()))
        m_textCanvasRenderer->SetMesh(Ref<OrvexEngine::Mesh>());
    if (m_inlineSprites != nullptr && Alive(m_inlineSprites.Get()))
        m_inlineSprites->ClearQuads();
}

void TextKitUI::BuildTextMesh()
{
    GenerateTextMesh();
}

// Fills the quad of the record now being laid out, at index m_laidCharacterCount, so it must run
// before that count moves on. The positions are still in layout space; WriteTextVertices moves
// them later.
void TextKitUI::RecordSpriteVertices(OrvexEngine::Color32 vertexColor)
{
    if (m_layoutInfo == nullptr || m_layoutInfo->characters == nullptr || m_laidCharacterCount < 0 ||
        m_laidCharacterCount >= m_layoutInfo->characters->Length() || m_currentGlyph == nullptr)
        return;
    TextKitCharacterRecord& record = (*m_layoutInfo->characters)[m_laidCharacterCount];
    const TextKitGlyph& sprite = *m_currentGlyph;

    // The sheet's size; without a sheet the coordinates stay in pixels.
    float sheetWidth = 1.0f;
    float sheetHeight = 1.0f;
    if (m_inlineSprites != nullptr && m_inlineSprites->m_spriteSet != nullptr &&
        Alive(m_inlineSprites->m_spriteSet->atlasTexture.Get()))
    {
        // At least 1, so a texture that reports no size does not cause a division by zero.
        sheetWidth = static_cast<float>(std::max(1, m_inlineSprites->m_spriteSet->atlasTexture->get_width()));
        sheetHeight =
            static_cast<float>(std::max(1, m_inlineSprites->m_spriteSet->atlasTexture->get_height()));
    }
    // Pixels to texture share: a sprite at x = 64 with width 32 on a sheet 256 wide covers 0.25 to
    // 0.375.
    const float left = sprite.x / sheetWidth;
    const float right = (sprite.x + sprite.width) / sheetWidth;
    const float bottom = sprite.y / sheetHeight;
    const float top = (sprite.y + sprite.height) / sheetHeight;

    // The component setting can switch tinting on for a sprite, but does not switch off a tint
    // already asked for.
    if (m_tintInlineSprites)
        m_tintThisSprite = true;
    OrvexEngine::Color32 color = m_tintThisSprite
                                     ? TextKitValues::MultiplyColor32(m_inlineSpriteColor, vertexColor)
                                     : m_inlineSpriteColor;
    // The alpha does not exceed that of the text: sprite 255 with text 128 gives 128. Below the
    // text's alpha the vertex alpha limits it too: sprite 100, text 255 and vertex 60 give 60.
    color.a = color.a < m_textColorBytes.a ? std::min(color.a, vertexColor.a) : m_textColorBytes.a;

    const auto fill = [&](TextKitQuadVertex& vertex, Vector3 position, Vector2 uv)
    {
        vertex.position = position;
        vertex.texCoord0 = uv;
        // Zero stays in place, because WriteTextVertices computes second coordinates for
        // characters and not for sprites.
        vertex.texCoord1 = Vector2(0.0f, 0.0f);
        vertex.texCoord2 = Vector2(0.0f, 0.0f);
        vertex.color = color;
    };
    fill(record.vertexBottomLeft, record.bottomLeft, Vector2(left, bottom));
    fill(record.vertexTopLeft, record.topLeft, Vector2(left, top));
    fill(record.vertexTopRight, record.topRight, Vector2(right, top));
    fill(record.vertexBottomRight, record.bottomRight, Vector2(right, bottom));
}

// Called by WriteTextVertices after the quad has its final position; vertexIndex rises by four per
// visible sprite.
void TextKitUI::CopySpriteVertices(int32_t characterIndex, int32_t vertexIndex)
{
    if (m_layoutInfo == nullptr || m_layoutInfo->characters == nullptr || characterIndex < 0 ||
        characterIndex >= m_layoutInfo->characters->Length())
        return;
    TextKitCharacterRecord& record = (*m_layoutInfo->characters)[characterIndex];
    // Stored before the checks on the manager, so the record knows its place even if nothing can
    // be copied.
    record.firstVertex = vertexIndex;
    if (m_inlineSprites == nullptr || !Alive(m_inlineSprites.Get()))
        return;
    Ref<Array<OrvexEngine::UIVertex>> vertices = m_inlineSprites->get_quadVertices();
    // The buffer was reserved for every sprite of the text; a shorter one
    // (changed from outside) takes no quad past its end.
    if (vertices == nullptr || vertexIndex < 0 || vertexIndex + 4 > vertices->Length())
        return;
    // Bottom left, top left, top right, bottom right: once around the quad, the order in which the
    // four vertices are stored.
    const TextKitQuadVertex* corners[4] = {&record.vertexBottomLeft, &record.vertexTopLeft,
                                           &record.vertexTopRight, &record.vertexBottomRight};
    for (int32_t k = 0; k < 4; ++k)
    {
        OrvexEngine::UIVertex vertex{};
        vertex.position = corners[k]->position;
        vertex.color = corners[k]->color;
        vertex.uv0 = corners[k]->texCoord0;
        (*vertices)[vertexIndex + k] = vertex;
    }
}

// Hands over both halves of the text together: characters to the canvas renderer, sprites to their
// manager with the number laid out. It relies on the layout info that Awake creates.
void TextKitUI::PresentCanvasMesh()
{
    TextKitMeshBuffers& buffers = (*m_layoutInfo->meshes)[0];
    if (Alive(buffers.mesh.Get()) && m_textCanvasRenderer != nullptr && Alive(m_textCanvasRenderer.Get()))
        m_textCanvasRenderer->SetMesh(buffers.mesh);
    if (m_inlineSprites != nullptr && Alive(m_inlineSprites.Get()))
        m_inlineSprites->PlaceSprite(m_inlineSprites->get_quadVertices(), m_laidSpriteCount);
}

namespace
{
// Builds the attribute on request, since its arguments are type objects that have to be looked up
// at run time.
zembla::Object* RequiresRectTransformAndCanvasRenderer()
{
    return zembla::New<OrvexEngine::RequiresComponentsAttribute>(
               Ref<zembla::SystemType>(OrvexEngine::TypeOf<OrvexEngine::RectTransform>()),
               Ref<zembla::SystemType>(OrvexEngine::TypeOf<OrvexEngine::CanvasRenderer>()))
        .AsObject();
}
} // namespace

// Describes the class to the managed runtime. The quoted names are what it is looked up by, so
// renaming a C++ member must not change them.
void ZemblaDescribe(zembla::ClassBuilder<TextKitUI>& c)
{
    using T = TextKitUI;
    c.Name("", "TextKitUI").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("UI/Glyphora Text");
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequiresRectTransformAndCanvasRenderer);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    c.Attribute<OrvexEngine::SingleInstanceAttribute>();
    c.Implements<OrvexEngine::ILayoutElement>();
    // Stored fields are saved with the component; those marked as run-time state are not, and
    // start from the values in Ctor and Awake.
    constexpr uint32_t kStored = zembla::kFieldAttrFamily;
    constexpr uint32_t kRunTime = zembla::kFieldAttrFamily | zembla::kFieldAttrNotSerialized;
    ZEMBLA_FIELD(c, T, m_texCoordOffset, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, T, m_texCoordLineOffset, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, T, m_lastLossyScale, kRunTime);
    ZEMBLA_FIELD(c, T, m_textAreaCorners, kRunTime);
    ZEMBLA_FIELD(c, T, m_textCanvasRenderer, kRunTime);
    ZEMBLA_FIELD(c, T, m_parentCanvas, kRunTime);
    ZEMBLA_FIELD(c, T, m_isFirstBufferAllocation, kRunTime);
    ZEMBLA_FIELD(c, T, m_charBufferInitialLength, kRunTime);
    ZEMBLA_FIELD(c, T, m_stencilDepth, kRunTime);
    ZEMBLA_FIELD(c, T, m_maskInset, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, T, m_environmentMatrix, kRunTime);
    ZEMBLA_FIELD(c, T, m_hasAwoken, kRunTime);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    // Engine messages are registered as private methods, while the layout properties below are
    // public and virtual to serve the layout element interface.
    constexpr uint32_t kMessage = zembla::kMethodAttrPrivate;
    c.Method<&T::Awake>("Awake", kMessage);
    c.Method<&T::OnEnable>("OnEnable", kMessage);
    c.Method<&T::OnDisable>("OnDisable", kMessage);
    c.Method<&T::OnDestroy>("OnDestroy", kMessage);
    c.Method<&T::LateUpdate>("LateUpdate", kMessage);
    c.Method<&T::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", kMessage);
    c.Method<&T::OnTransformParentChanged>("OnTransformParentChanged", kMessage);
    c.Method<&T::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kMessage);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    constexpr uint32_t kAccessor = kVirtual | zembla::kMethodAttrSpecialName;
    c.Method<&T::CalculateHorizontalInput>("CalculateHorizontalInput", kVirtual);
    c.Method<&T::CalculateVerticalInput>("CalculateVerticalInput", kVirtual);
    c.Method<&T::get_minWidth>("get_minWidth", kAccessor);
    c.Method<&T::get_preferredWidth>("get_preferredWidth", kAccessor);
    c.Method<&T::get_flexibleWidth>("get_flexibleWidth", kAccessor);
    c.Method<&T::get_minHeight>("get_minHeight", kAccessor);
    c.Method<&T::get_preferredHeight>("get_preferredHeight", kAccessor);
    c.Method<&T::get_flexibleHeight>("get_flexibleHeight", kAccessor);
    c.Method<&T::get_layoutPriority>("get_layoutPriority", kAccessor);
    c.Method<&T::RefreshMasking>("RefreshMasking", kVirtual);
    c.Method<&T::RefreshClipping>("RefreshClipping", kVirtual);
    c.Method<&T::UpdateMeshNow>("UpdateMeshNow", zembla::kMethodAttrPublic);
    c.Method<&T::RefreshEnvironmentRotation>("RefreshEnvironmentRotation", zembla::kMethodAttrPublic);
    c.Method<&T::get_bounds>("get_bounds", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&T::get_mesh>("get_mesh", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&T::get_maskInset>("get_maskInset", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&T::set_maskInset>("set_maskInset", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(TextKitUI);
} // namespace text_kit
