// The parts the two text components share: the settings' defaults, the
// material padding, the fallback font, the underline glyph and the sizing
// of the first mesh's buffers.

#include "scripts/TextKit/TextKitBase.h"

#include "managed/OrvexEngine/Debug.h"
#include "scripts/TextKit/TextKitArrays.h"
#include "scripts/TextKit/TextKitMeshBuffers.h"
#include "scripts/TextKit/TextKitResourceNames.h"
#include "scripts/TextKit/TextKitResources.h"
#include "scripts/TextKit/TextKitShaderIds.h"
#include "scripts/TextKit/TextKitStyles.h"
#include "scripts/TextKit/TextKitTextInfo.h"

#include <string>

namespace text_kit
{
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

float TextKitBase::ComputeMaterialPadding()
{
    return ComputeMaterialPadding(m_commonMaterial);
}

// Returns the padding and also stores it in m_materialPadding, together with the masking and
// weight flags.
float TextKitBase::ComputeMaterialPadding(Ref<Material> material)
{
    // The property ids used below are filled in by this call, so it has to come before them.
    TextKitShaderIds::RegisterPropertyIds();
    m_materialPadding = TextKitShaderIds::ComputePadding(material, m_addExtraPadding, m_boldFromTag);
    m_isMaskingActive = TextKitShaderIds::UsesMasking(m_commonMaterial);
    // The null test comes first, so HasProperty is not called on a missing material.
    m_materialHasWeight = !OrvexEngine::Object::op_Equality(material.Get(), nullptr) &&
                          material->HasProperty(TextKitShaderIds::WeightRegularId);
    return m_materialPadding;
}

// Wrapping, kerning and extra padding are copied once, while m_firstAllocation is set, so values
// changed on the component later are not overwritten. The missing-glyph silence is taken again on
// each call. Without settings nothing changes and m_firstAllocation stays set, so a later call can
// still copy the defaults.
void TextKitBase::TakeSettingsDefaults()
{
    if (m_settings == nullptr)
        m_settings = TextKitSettings::get_instance();
    if (m_settings == nullptr)
        return;
    if (m_firstAllocation)
    {
        m_wrapWords = m_settings->m_wrapWords;
        m_useKerning = m_settings->m_useKerning;
        m_addExtraPadding = m_settings->m_addExtraPadding;
        m_firstAllocation = false;
    }
    m_quietMissingGlyphs = m_settings->m_silenceWarnings;
}

// Leaves both the matrix and the material as they are unless the shared material has an
// environment texture property with a texture in it.
void TextKitBase::WriteEnvironmentRotation(OrvexEngine::Matrix4x4& matrix)
{
    TextKitShaderIds::RegisterPropertyIds();
    if (OrvexEngine::Object::op_Equality(m_commonMaterial.Get(), nullptr) ||
        !m_commonMaterial->HasProperty(TextKitShaderIds::EnvTextureId) ||
        OrvexEngine::Object::op_Equality(m_commonMaterial->GetTexture(TextKitShaderIds::EnvTextureId).Get(),
                                         nullptr))
        return;
    const OrvexEngine::Vector4 euler = m_commonMaterial->GetVector(TextKitShaderIds::EnvRotationId);
    // Zero translation and unit scale leave a pure rotation, which goes to the caller's matrix and
    // to the material alike.
    matrix = OrvexEngine::Matrix4x4::TRS(OrvexEngine::Vector3(0.0f, 0.0f, 0.0f),
                                         OrvexEngine::Quaternion::Euler(euler.x, euler.y, euler.z),
                                         OrvexEngine::Vector3(1.0f, 1.0f, 1.0f));
    m_commonMaterial->SetMatrix(TextKitShaderIds::EnvMatrixId, matrix);
}

// Overwrites m_typeface, so it is meant for a text without a font. When it returns false
// m_typeface is null, and methods that use the font, such as LookUpUnderlineGlyph, can't be
// called.
bool TextKitBase::FindFallbackTypeface()
{
    if (m_settings != nullptr && m_settings->m_defaultTypeface != nullptr)
        m_typeface = m_settings->m_defaultTypeface;
    else
        m_typeface = LoadKitResource<TextKitFontAsset>(kTextKitDefaultFontResource);
    if (m_typeface != nullptr)
        return true;
    zembla::String* name = get_gameObject()->get_name();
    Warn("Text: no font asset found for the text on " + (name != nullptr ? name->ToUtf8() : std::string()) +
             "; set one on the text or in the settings.",
         this);
    return false;
}

void TextKitBase::LookUpUnderlineGlyph()
{
    // Cleared first, so a glyph found in a former font does not outlive a failed look-up.
    m_underlineGlyph = nullptr;
    // 95 is the code of the underscore.
    if (m_typeface->get_glyphLookup() != nullptr)
        m_typeface->get_glyphLookup()->TryGetValue(95, &m_underlineGlyph);
    if (m_underlineGlyph == nullptr && m_settings != nullptr && !m_settings->m_silenceWarnings)
        Warn("Text: the font has no underline glyph (95); underline and strike-through are not drawn.", this);
}

// Counts the characters in codes, then makes the character records and the first mesh's buffers
// large enough for them. Returns the total count, not the visible one; the buffers are sized by
// the visible count.
int32_t TextKitBase::SizeSingleMeshBuffers(Ref<Array<int32_t>> codes, bool& firstAllocation, int32_t* sprites)
{
    m_activeTypeface = m_typeface;
    int32_t visible = 0;
    const int32_t total = ScanCharacters(codes, visible, sprites);

    if (m_layoutInfo == nullptr)
        m_layoutInfo = zembla::New<TextKitTextInfo>(Ref<TextKitBase>(this));
    // The old records are dropped, not copied, when the array is too short; a longer array is
    // kept.
    if (m_layoutInfo->characters == nullptr || m_layoutInfo->characters->Length() < total)
        m_layoutInfo->characters = Array<TextKitCharacterRecord>::New(TextKitArrays::GrownLength(total));

    TextKitMeshBuffers& buffers = (*m_layoutInfo->meshes)[0];
    if (buffers.vertices == nullptr)
        buffers = TextKitMeshBuffers(m_glyphMesh, visible);
    // A visible character takes four vertices, so 10 visible characters need 40; buffers with more
    // room stay as they are.
    if (buffers.vertices->Length() < visible * 4)
    {
        // The first growth asks for exactly the visible count and clears the caller's flag, so
        // later growths go through GrownLength.
        if (firstAllocation)
        {
            GrowMeshBuffers(visible);
            firstAllocation = false;
        }
        else
        {
            GrowMeshBuffers(TextKitArrays::GrownLength(visible));
        }
    }
    return total;
}
} // namespace text_kit
