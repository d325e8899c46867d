/*
 * Answers character queries for a font and prepares the font for them when it is loaded. The
 * records in m_CharacterRects are the source; CacheRects copies them into a 256-slot table and a
 * sorted vector with a hash index, so an edit to the source stays invisible to queries until
 * CacheRects runs again. A query turns the code into an index, normalises size and style, and
 * reads the copy. AwakeAfterLoad therefore corrects the metrics first, caches second, and for a
 * dynamic font then loads the face and empties the glyph texture.
 */
#include "Runtime/Text/Font/Font.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace TextRenderingPrivate
{
namespace
{
int32_t s_TextureRebuiltCount = 0;

struct FontClassRegistration
{
    FontClassRegistration()
    {
        InstallPlayerClassCallbacks(Font::kClassID, &Font::RegisterClass, &FontEngineInit, nullptr,
                                    &FontEngineCleanup);
    }
} s_FontClassRegistration;

} // namespace

Font::Font(MemoryLabel label, CreationMode mode)
    : TextRendering::Font(label, mode), m_AsciiStartOffset(0), m_Tracking(1.0f), m_LineSpacing(0.1f),
      m_CharacterSpacing(1), m_CharacterPadding(0), m_ConvertCase(0), m_CharacterRects(kMemFont),
      m_KerningValues(kMemFont), m_PixelScale(0.1f), m_FontData(kMemFont), m_FontSize(0), m_Ascent(0.0f),
      m_DefaultStyle(0), m_FallbackFonts(kMemFont), m_FontRenderingMode(0), m_ExtendedCharacters(kMemFont),
      m_ExtendedIndex(kMemFont), m_ExtendedIndexMask(0), m_TexWidth(256), m_TexHeight(256), m_PageSize(1),
      m_PageIndex(0), m_PlacedRects(kMemFont), m_Corners(kMemFont), m_SearchPosition(0),
      m_CellIndex(kMemFont), m_StoredScratch(kMemFont)
{
    // The packer places cells at known corners; without this first one at the origin an empty page
    // would accept nothing.
    m_Corners.push_back(Corner{0, 0});
    for (CharacterInfo& slot : m_CharacterTable)
        slot = CharacterInfo{};
}

Font::~Font() = default;

// Leaves records, lookups and texture state alone. A convert case of 0 also makes the font static,
// since IsDynamic looks for -2.
void Font::Reset()
{
    TextRendering::Font::Reset();
    m_Tracking = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

void Font::RegisterClass()
{
    RegisterBaseClassIfNeeded(NamedObject::kClassID);
    RegisterObjectClass(kClassID, NamedObject::kClassID, "Font", sizeof(Font), &ProduceObjectOfClass<Font>,
                        false);
}

int32_t Font::GetTextureRebuiltCount()
{
    return s_TextureRebuiltCount;
}

// ---------------------------------------------------------------------------
// Lookups

void Font::CacheRects()
{
    // An unused slot has advance 0, which HasCharacterInTextureAt takes as absent.
    for (CharacterInfo& slot : m_CharacterTable)
        slot = CharacterInfo{};
    m_ExtendedCharacters.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        // A record without an index takes its position: the sixth record becomes index 5. The
        // reference writes this back into m_CharacterRects, so a later pass finds it set.
        if (info.index == -1)
            info.index = static_cast<int32_t>(i);
        // The hash index is left for one rebuild after the loop, since an insertion in the middle
        // would otherwise rebuild it each time.
        AddCharacterToLookups(info, false);
    }
    RebuildExtendedIndex();
}

void Font::RebuildExtendedIndex()
{
    const size_t count = m_ExtendedCharacters.size();
    if (count == 0)
    {
        m_ExtendedIndex.clear();
        m_ExtendedIndexMask = 0;
        return;
    }
    size_t slots = 16;
    // Up to 8 records fit 16 slots and 9 take 32. The half left empty guarantees that a probe for
    // a missing key meets a 0 and ends.
    while (slots < 2 * count)
        slots *= 2;
    m_ExtendedIndex.resize_uninitialized(slots);
    std::fill(m_ExtendedIndex.begin(), m_ExtendedIndex.end(), 0u);
    m_ExtendedIndexMask = static_cast<uint32_t>(slots - 1);
    for (size_t i = 0; i < count; ++i)
    {
        const CharacterInfo& info = m_ExtendedCharacters[i];
        uint32_t slot =
            ExtendedKeyHash(static_cast<uint32_t>(info.index), info.size, info.style) & m_ExtendedIndexMask;
        while (m_ExtendedIndex[slot] != 0)
            slot = (slot + 1) & m_ExtendedIndexMask;
        m_ExtendedIndex[slot] = static_cast<uint32_t>(i + 1);
    }
}

void Font::AddCharacterToLookups(const CharacterInfo& info, bool updateIndex)
{
    if (static_cast<uint32_t>(info.index) < 256 && info.size == 0 && info.style == 0)
    {
        // The last record for a table slot wins, whereas among the extended records below the
        // first one stays and a duplicate is dropped.
        m_CharacterTable[info.index] = info;
        return;
    }
    const uint32_t index = static_cast<uint32_t>(info.index);
    CharacterInfo* end = m_ExtendedCharacters.end();
    CharacterInfo* position = std::lower_bound(m_ExtendedCharacters.begin(), end, info,
                                               [&](const CharacterInfo& a, const CharacterInfo&)
                                               { return CharacterKeyLess(a, index, info.size, info.style); });
    if (position != end && static_cast<uint32_t>(position->index) == index && position->size == info.size &&
        position->style == info.style)
        return;
    // Must be settled before the insertion, which may move the storage and leave both pointers
    // stale.
    const bool atEnd = position == end;
    m_ExtendedCharacters.insert(position, info);
    if (!updateIndex)
        return;
    // A record added at the end moves no other: it only takes a slot while
    // the index stays at most half full.
    const size_t count = m_ExtendedCharacters.size();
    // An insertion before the end shifts later records, so their stored positions would be wrong.
    // The count includes the new record: a ninth one in 16 slots gives 18 > 16 and a rebuild.
    if (!atEnd || m_ExtendedIndex.empty() || 2 * count > m_ExtendedIndex.size())
    {
        RebuildExtendedIndex();
        return;
    }
    uint32_t slot = ExtendedKeyHash(index, info.size, info.style) & m_ExtendedIndexMask;
    while (m_ExtendedIndex[slot] != 0)
        slot = (slot + 1) & m_ExtendedIndexMask;
    m_ExtendedIndex[slot] = static_cast<uint32_t>(count);
}

CharacterInfo* Font::FindCharacter(int32_t index, int32_t size, int32_t style)
{
    return const_cast<CharacterInfo*>(static_cast<const Font*>(this)->FindCharacter(index, size, style));
}

// Pairs compare by first character, then second, so the list must be sorted that way. On false,
// value keeps what the caller had in it.
bool Font::FindKerning(uint16_t first, uint16_t second, float& value) const
{
    const std::pair<uint16_t, uint16_t> key(first, second);
    const KerningValue* found =
        std::lower_bound(m_KerningValues.begin(), m_KerningValues.end(), key,
                         [](const KerningValue& entry, const std::pair<uint16_t, uint16_t>& pair)
                         { return entry.first < pair; });
    if (found == m_KerningValues.end() || found->first != key)
        return false;
    value = found->second;
    return true;
}

void Font::ReportSizeAndStyleOverride() const
{
    ErrorStringObject("Font size and style overrides are only supported for dynamic fonts.", GetInstanceID());
}

// A table slot is found even when unused, so an absent character below 256 yields that slot's
// default rects rather than the cleared ones at the end.
void Font::GetCharacterRenderInfo(uint32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                  bool& flipped) const
{
    const int32_t index = CharacterToIndex(code);
    NormalizeSizeAndStyle(size, style);
    if (const CharacterInfo* info = FindCharacter(index, size, style))
    {
        vert = info->vert;
        uv = info->uv;
        flipped = info->flipped;
        return;
    }
    vert = Rectf();
    uv = Rectf();
    flipped = false;
}

float Font::GetCharacterLayoutInfo(uint32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                   bool& flipped) const
{
    // An override on a font that is not dynamic is reported by each query.
    if (!IsDynamic() && ((size != m_FontSize && size != 0) || style != 0))
    {
        // Both calls normalise the request themselves, so one layout query logs the override
        // twice. At font size 16, a request for 16 or 0 in style 0 skips this branch; 20 takes it.
        GetCharacterRenderInfo(code, size, style, vert, uv, flipped);
        return GetCharacterWidth(code, size, style);
    }
    const int32_t index = CharacterToIndex(code);
    NormalizeSizeAndStyle(size, style);
    if (const CharacterInfo* info = FindCharacter(index, size, style))
    {
        vert = info->vert;
        uv = info->uv;
        flipped = info->flipped;
        return info->advance * m_Tracking;
    }
    vert = Rectf();
    uv = Rectf();
    flipped = false;
    return 0.0f;
}

bool Font::HasCharacterInTexture(uint32_t code, int32_t size, int32_t style)
{
    TimeManager* time = GetTimeManagerPtr();
    return HasCharacterInTextureAt(code, size, style, time != nullptr ? time->GetFrameCount() : 0);
}

// A dynamic font accepts any code from 32 up without asking a face for it. A static one looks it
// up, which also stamps the record's last used frame.
bool Font::HasCharacter(uint32_t code)
{
    if (IsDynamic())
        return code >= 32;
    return HasCharacterInTexture(code, 0, 0);
}

int32_t Font::GetTexture() const
{
    if (Object* texture = DereferenceInstanceID(m_Texture.GetInstanceID()))
        return texture->GetInstanceID();
    if (Material* material = m_DefaultMaterial)
    {
        const int32_t mainTex = FastPropertyName::LookupOrRegister("_MainTex");
        Texture* texture = mainTex >= 0 ? material->GetTexture(mainTex) : nullptr;
        return texture != nullptr ? texture->GetInstanceID() : 0;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Life cycle

void Font::AwakeAfterLoad(int awakeMode)
{
    TextRendering::Font::AwakeAfterLoad(awakeMode);
    // A negative scale marks metrics still to be converted. With -16 and a texture 256 wide, scale
    // is 0.0625: each quad becomes 16 by -16 and an advance of 0.5 becomes 8. Without a usable
    // texture the factor is 1. The stored result is positive, so a second awake does not convert
    // again.
    if (m_PixelScale < 0.0f)
    {
        float scale = 1.0f;
        if (Texture* texture = static_cast<Texture*>(DereferenceInstanceID(GetTexture())))
        {
            if (texture->GetDataWidth() > 0)
                scale = -m_PixelScale / static_cast<float>(texture->GetDataWidth());
        }
        m_PixelScale = scale;
        for (CharacterInfo& info : m_CharacterRects)
        {
            info.vert = Rectf(0.0f, 0.0f, 1.0f / scale, -1.0f / scale);
            info.advance /= scale;
        }
        m_LineSpacing /= scale;
    }
    // Has to follow the conversion, because the lookups hold copies.
    CacheRects();

    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorStringObject("Font does not contain font names!", GetInstanceID());
            m_FontNames.push_back(EngineString("Arial"));
        }
        LoadFaceFromFontData();
        ResetCachedTexture();
        // For a dynamic font, mode 0 runs both this and the cache refresh below, mode 1 only this,
        // mode 2 only the refresh.
        if (awakeMode == 0 || (awakeMode & 1) != 0)
            NotifyTextureRebuilt();
    }
    if ((awakeMode & 1) == 0)
        FontTextureChanged();
}

void Font::NotifyTextureRebuilt()
{
    ++s_TextureRebuiltCount;
    ScriptingObjectPtr wrapper = ScriptingWrapperFor(this);
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation("OrvexEngine.dll", "OrvexEngine", "Font", "InvokeTextureRebuilt_Internal");
    invocation.AddObject(wrapper);
    invocation.logException = true;
    invocation.contextInstanceID = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void FontTextureChanged()
{
    if (TextRendering::ITextRendering* text = GetITextRendering())
        text->ClearTextMeshGeneratorCache();
}

void RebuildAllFontTextures()
{
    dynamic_array<Object*> fonts(kMemTempAlloc);
    FindObjectsOfClassID(Font::kClassID, fonts, false);
    // Static fonts return early from this call. No script notification is sent here, unlike after
    // a rebuild in RequestCharactersInTexture.
    for (Object* object : fonts)
        static_cast<Font*>(object)->ResetCachedTexture();
    FontTextureChanged();
}
} // namespace TextRenderingPrivate
