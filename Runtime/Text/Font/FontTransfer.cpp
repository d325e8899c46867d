// The serialized form of Font (version 4) and the upgrades of older data:
// version 1 line spacing, the grid layout of versions up to 3, character
// records that stored a "width" or another version.
#include <cmath>
#include <cstdio>
#include <type_traits>
#include <vector>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Text/Font/Font.h"

namespace
{
// Fields the type tree marks with meta flag 1.
constexpr uint32_t kFontMetaFlag = kHiddenFieldFlag;
// A grid of more cells than this is damaged data; it is read without cells.
constexpr int64_t kMaxGridCells = 65536;

// A rectangle as "Rectf" (version 2): x, y, width, height.
struct RectField
{
    Rectf& rect;
    static const char* GetTypeString() { return "Rectf"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(rect.x, "x");
        transfer.Transfer(rect.y, "y");
        transfer.Transfer(rect.width, "width");
        transfer.Transfer(rect.height, "height");
    }
};

// The kerning pairs as a "map", kept in the sorted order the stream gives.
struct KerningField
{
    dynamic_array<TextRenderingPrivate::Font::KerningValue>& values;
    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(values);
    }
};
} // namespace

template <class TransferFunction> void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    uint32_t storedIndex = static_cast<uint32_t>(index);
    transfer.Transfer(storedIndex, "index");
    index = static_cast<int32_t>(storedIndex);
    RectField uvField{uv};
    transfer.Transfer(uvField, "uv");
    RectField vertField{vert};
    transfer.Transfer(vertField, "vert");
    transfer.Transfer(advance, "advance");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        if (!transfer.IsCurrentVersion())
            advance = vert.width;
    }
}

namespace TextRenderingPrivate
{
void Font::ReadFontSize(float stored)
{
    // The stored float is truncated toward zero; values no int32 holds are damaged data.
    if (!std::isfinite(stored) || stored >= 2147483648.0f || stored < -2147483648.0f)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "Font '%s' stores the font size %g, which is out of range; it is read as 0", GetName(),
                      static_cast<double>(stored));
        ErrorStringObject(message, GetInstanceID());
        m_FontSize = 0;
        return;
    }
    m_FontSize = static_cast<int32_t>(stored);
}

template <class TransferFunction> void Font::TransferOldGridFields(TransferFunction& transfer)
{
    bool gridFont = false;
    transfer.Transfer(gridFont, "m_GridFont");
    if (!gridFont)
        return;
    int32_t columns = 0;
    int32_t rows = 0;
    transfer.Transfer(columns, "m_FontCountX");
    transfer.Transfer(rows, "m_FontCountY");
    std::vector<std::pair<int32_t, float>> perCharacterKerning;
    transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
    if (columns <= 0 || rows <= 0 || static_cast<int64_t>(columns) * rows > kMaxGridCells)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "Font '%s' stores a grid of %d x %d cells; it is read without cells", GetName(),
                      columns, rows);
        ErrorStringObject(message, GetInstanceID());
        return;
    }
    m_PixelScale = -static_cast<float>(columns);
    const int32_t cells = columns * rows;
    m_CharacterRects.reserve(m_CharacterRects.size() + static_cast<size_t>(cells));
    for (int32_t i = 0; i < cells; ++i)
    {
        const int32_t column = i % columns;
        const int32_t row = i / columns;
        CharacterInfo info;
        info.index = i;
        info.uv = Rectf(static_cast<float>(column) / static_cast<float>(columns),
                        1.0f - static_cast<float>(row + 1) / static_cast<float>(rows),
                        1.0f / static_cast<float>(columns), 1.0f / static_cast<float>(rows));
        info.vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
        info.advance = 1.0f;
        for (const std::pair<int32_t, float>& entry : perCharacterKerning)
        {
            if (entry.first - m_AsciiStartOffset == i)
                info.advance = entry.second;
        }
        m_CharacterRects.push_back(info);
    }
}

template <class TransferFunction> void Font::Transfer(TransferFunction& transfer)
{
    constexpr bool kConverting = std::is_same_v<TransferFunction, ConvertingRead>;
    // Faces opened from the font data point into it: a read replaces the data,
    // so they are closed first and opened again after the load.
    if constexpr (TransferFunction::kIsReading)
        m_FaceCache.Clear();
    NamedObject::Transfer(transfer);
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Tracking, "m_Tracking");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");

    // A dynamic font's glyph records never survive a save: it writes none and
    // drops the ones it reads.
    if constexpr (TransferFunction::kIsReading)
    {
        if (IsDynamic())
        {
            dynamic_array<CharacterInfo> scratch(kMemTempAlloc);
            transfer.Transfer(scratch, "m_CharacterRects");
            m_CharacterRects.clear();
        }
        else
            transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        dynamic_array<CharacterInfo> none(kMemTempAlloc);
        transfer.Transfer(IsDynamic() ? none : m_CharacterRects, "m_CharacterRects");
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");

    transfer.TransferWithTypeString(m_Texture, "m_Texture", "PPtr<Texture>", kFontMetaFlag);
    KerningField kerning{m_KerningValues};
    transfer.Transfer(kerning, "m_KerningValues", kFontMetaFlag);
    if constexpr (kConverting)
    {
        if (transfer.IsVersion(1))
            m_LineSpacing += 1.0f;
    }
    transfer.Transfer(m_PixelScale, "m_PixelScale", kFontMetaFlag);
    transfer.Align();
    if constexpr (kConverting)
    {
        if (transfer.IsVersionSmallerOrEqual(3))
            TransferOldGridFields(transfer);
    }
    transfer.Transfer(m_FontData, "m_FontData", kFontMetaFlag);
    transfer.Align();
    float storedSize = static_cast<float>(m_FontSize);
    transfer.Transfer(storedSize, "m_FontSize", kFontMetaFlag);
    if constexpr (TransferFunction::kIsReading)
        ReadFontSize(storedSize);
    transfer.Transfer(m_Ascent, "m_Ascent", kFontMetaFlag);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kFontMetaFlag);
    transfer.Transfer(m_FontNames, "m_FontNames", kFontMetaFlag);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kFontMetaFlag);
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Font)
} // namespace TextRenderingPrivate
