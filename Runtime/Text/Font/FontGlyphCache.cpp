// The glyph cache of dynamic fonts: glyphs rasterised through FreeType on
// demand, packed page by page into the font's single-channel texture, reset
// and grown when the characters a frame needs no longer fit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Text/Font/Font.h"

#include FT_BITMAP_H

namespace TextRenderingPrivate
{
namespace
{
constexpr uint32_t kTextureSizeLimit = 4096;
// A clearing buffer up to this size stays on the stack: 32 x 32 bytes do, 64 x 64 are allocated.
constexpr size_t kStackClearBytes = 1984;
// Larger pixel sizes are refused before they reach FreeType's 16-bit ppem.
constexpr double kMaxGlyphPixels = 16384.0;

FT_Bitmap s_ConversionBitmap;
bool s_ConversionBitmapInitialized = false;
// Above 0 while text users are being refreshed. A rebuild started from inside that refresh then
// leaves the script notification to the outermost request.
int32_t s_RebuildDepth = 0;

int32_t CurrentFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// The smallest power of two not below value, in 64 bits; 0 for 0 or less.
uint64_t NextPowerOfTwo(int64_t value)
{
    if (value <= 0)
        return 0;
    uint64_t power = 1;
    while (power < static_cast<uint64_t>(value))
        power <<= 1;
    return power;
}

// The page grows to a power of two but is capped at the texture's width. In a 256 wide texture a
// page of 1 wanting 128 becomes 128; wanting 320 gives 512, cut to 256.
uint32_t PageSizeFor(uint32_t textureWidth, uint32_t pageSize, int64_t wanted)
{
    const uint64_t grown = std::max<uint64_t>(pageSize, NextPowerOfTwo(wanted));
    return static_cast<uint32_t>(std::min<uint64_t>(textureWidth, grown));
}

Texture2D* ResolveTexture2D(const PPtr<Texture>& reference)
{
    Object* object = DereferenceInstanceID(reference.GetInstanceID());
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), Texture2D::kClassID))
        return nullptr;
    return static_cast<Texture2D*>(object);
}

// The first of `count` corners, ordered by x + y and then by x, that is not
// before `corner` in that order (what std::lower_bound finds). The search
// starts at `hint` and doubles its steps away from it before it halves: the
// corners a placed cell adds lie a few places from the one it took, where the
// corner search has just read, while a halving over every corner would follow
// a chain of loads from memory the rasteriser has since pushed out of the cache.
template <class CornerType>
CornerType* FirstCornerNotBefore(CornerType* first, size_t count, const CornerType& corner, size_t hint)
{
    const int64_t sum = static_cast<int64_t>(corner.x) + corner.y;
    auto before = [&](const CornerType& other)
    {
        // The orders as -1, 0 or 1, the sum's outweighing x's: compared
        // with flags rather than jumps.
        const int64_t otherSum = static_cast<int64_t>(other.x) + other.y;
        const int sumOrder = static_cast<int>(otherSum > sum) - static_cast<int>(otherSum < sum);
        const int xOrder = static_cast<int>(other.x > corner.x) - static_cast<int>(other.x < corner.x);
        // Other (5, 1) against corner (3, 4): sums 6 < 7 give -1 and x gives 1, so -2 + 1 is below
        // 0 and other comes first.
        return 2 * sumOrder + xOrder < 0;
    };
    // The answer lies in [low, high].
    size_t low = 0;
    size_t high = std::min(hint, count);
    if (high < count && before(first[high]))
    {
        size_t step = 1;
        low = high + 1;
        while (low + step <= count && before(first[low + step - 1]))
        {
            low += step;
            step *= 2;
        }
        high = std::min(low + step - 1, count);
    }
    else
    {
        // Walking left from a hint of 10 the probes are 9, 7 and 3. If 3 comes before the corner,
        // low is 4 and high 7.
        size_t step = 1;
        while (high >= step && !before(first[high - step]))
        {
            high -= step;
            step *= 2;
        }
        low = high >= step ? high - step + 1 : 0;
    }
    first += low;
    count = high - low;
    while (count > 1)
    {
        const size_t half = count / 2;
        // Half the range goes whichever way the test falls, and a range of 7 shrinks to 4, 2 and
        // 1. The last entry is tested on return; an empty range returns first itself.
        first = before(first[half - 1]) ? first + half : first;
        count -= half;
    }
    return count == 1 && before(*first) ? first + 1 : first;
}

Font* BuiltinFont()
{
    Object* object = GetBuiltinResourceManager().GetResource(Font::kClassID, "Arial.ttf");
    return object != nullptr && object->GetClassID() == Font::kClassID ? static_cast<Font*>(object) : nullptr;
}
} // namespace

FT_Int32 GetFontRenderingLoadFlags(int32_t mode, int32_t instanceID)
{
    switch (mode)
    {
    case 0:
    case 3:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return FT_LOAD_TARGET_MONO;
    default:
        ErrorStringObject("Unknown font rendering mode.", instanceID);
        return FT_LOAD_NO_HINTING;
    }
}

// Has to run while the FreeType library is still open for the memory to be returned. Clearing the
// flag makes the next conversion initialise the bitmap again.
void ReleaseGlyphConversionBitmap()
{
    if (s_ConversionBitmapInitialized && GetFreeTypeLibrary() != nullptr)
        FT_Bitmap_Done(GetFreeTypeLibrary(), &s_ConversionBitmap);
    s_ConversionBitmapInitialized = false;
}

// Finds a face, sets transform and size on it, renders the slot and copies an 8-bit bitmap out.
// The glyph is emptied first, so on false the caller holds a blank one; AddCharacterToTexture
// relies on that and stores it as a character without pixels.
bool Font::RenderGlyph(uint32_t code, int32_t size, float scale, int32_t style, RasterizedGlyph& glyph)
{
    // The pixels' storage stays for the next glyph.
    glyph.pixels.clear();
    glyph.width = 0;
    glyph.rows = 0;
    glyph.pitch = 0;
    glyph.vert = Rectf();
    glyph.advance = 0.0f;
    // A scale of zero or below would make every quad infinite: no glyph.
    if (!(scale > 0.0f) || !std::isfinite(scale))
        return false;
    FT_Library library = GetFreeTypeLibrary();
    if (library == nullptr)
        return false;
    if (size == 0)
        size = m_FontSize;

    // The face search reads the glyph index of the face it accepts.
    FT_UInt glyphIndex = 0;
    FT_Face face = FontFaceCache::GetFaceForCharacter(m_FaceCache, m_FontNames, m_FallbackFonts, style, code,
                                                      &glyphIndex);
    if (face == nullptr)
    {
        // The built-in font is a last resort, skipped when it is this font, whose faces were just
        // searched.
        Font* builtin = BuiltinFont();
        if (builtin != nullptr && builtin != this)
            face = FontFaceCache::GetFaceForCharacter(builtin->m_FaceCache, builtin->m_FontNames,
                                                      builtin->m_FallbackFonts, style, code, &glyphIndex);
    }
    if (face == nullptr)
        return false;

    // Values are 16.16 fixed point: 0x14000 stretches by 1.25 for style bit 1, 0x4000 slants by
    // 0.25 for bit 2. Each is applied when the face is not already bold or italic itself.
    FT_Matrix transform;
    transform.xx = (style & 1) != 0 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0 ? 0x14000 : 0x10000;
    transform.xy = (style & 2) != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0 ? 0x4000 : 0;
    transform.yx = 0;
    transform.yy = 0x10000;
    FT_Matrix current;
    // A face keeps its transform between glyphs, so a plain glyph after a slanted one must put the
    // identity back.
    FT_Get_Transform(face, &current, nullptr);
    if (current.xx != transform.xx || current.xy != transform.xy || current.yx != 0 || current.yy != 0x10000)
        FT_Set_Transform(face, &transform, nullptr);

    const double pixels = static_cast<double>(size) * static_cast<double>(scale);
    if (!(pixels > 0.0) || pixels > kMaxGlyphPixels)
        return false;
    // Setting a size rescales the face; the size a face was last given at 72
    // dpi is kept with it (FreeType's client slot) so that runs of one size set it once.
    const FT_F26Dot6 height = static_cast<FT_F26Dot6>(std::trunc(pixels * 64.0));
    if (reinterpret_cast<intptr_t>(face->generic.data) != static_cast<intptr_t>(height))
    {
        if (FT_Set_Char_Size(face, 0, height, 72, 72) != 0)
        {
            face->generic.data = nullptr;
            return false;
        }
        face->generic.data = reinterpret_cast<void*>(static_cast<intptr_t>(height));
    }
    const FT_Int32 loadFlags = GetFontRenderingLoadFlags(m_FontRenderingMode, GetInstanceID());
    if (FT_Load_Glyph(face, glyphIndex, loadFlags) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, static_cast<FT_Render_Mode>(FT_LOAD_TARGET_MODE(loadFlags))) != 0)
        return false;

    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!s_ConversionBitmapInitialized)
        {
            FT_Bitmap_Init(&s_ConversionBitmap);
            s_ConversionBitmapInitialized = true;
        }
        // Rows are padded to multiples of 4 bytes, so a glyph 5 wide gets a pitch of 8;
        // AddCharacterToTexture strips the extra.
        if (FT_Bitmap_Convert(library, bitmap, &s_ConversionBitmap, 4) != 0)
            return false;
        // Converted levels run from 0 to num_grays - 1 and are spread to 0 to 255: with 2 levels 1
        // becomes 255, with 16 the factor is 17. The test also keeps the divisor above 0.
        if (s_ConversionBitmap.num_grays != 256 && s_ConversionBitmap.num_grays > 1)
        {
            const float factor = 255.0f / static_cast<float>(s_ConversionBitmap.num_grays - 1);
            const size_t bytes =
                static_cast<size_t>(std::abs(s_ConversionBitmap.pitch)) * s_ConversionBitmap.rows;
            // A level above the bitmap's gray count would leave the byte
            // range: it is the brightest level.
            for (size_t i = 0; i < bytes; ++i)
                s_ConversionBitmap.buffer[i] = static_cast<uint8_t>(
                    std::min(255.0f, std::trunc(static_cast<float>(s_ConversionBitmap.buffer[i]) * factor)));
        }
        bitmap = &s_ConversionBitmap;
    }

    glyph.width = static_cast<int32_t>(bitmap->width);
    glyph.rows = static_cast<int32_t>(bitmap->rows);
    glyph.pitch = std::abs(bitmap->pitch);
    // Dividing by scale turns bitmap pixels back into text units: 24 pixels at scale 2 are 12
    // units. The height is negative because the quad runs down from its top edge.
    glyph.vert =
        Rectf(static_cast<float>(slot->bitmap_left) / scale, static_cast<float>(slot->bitmap_top) / scale,
              static_cast<float>(glyph.width) / scale, -static_cast<float>(glyph.rows) / scale);
    // The advance is 26.6 fixed point and is rounded to whole units: 1000 at scale 1 is 15.625,
    // stored as 16.
    glyph.advance = std::floor(static_cast<float>(slot->metrics.horiAdvance) / 64.0f / scale + 0.5f);
    // A blank such as a space succeeds with an advance and no pixels.
    if (glyph.width * glyph.rows != 0)
    {
        const size_t bytes = static_cast<size_t>(glyph.pitch) * static_cast<size_t>(glyph.rows);
        glyph.pixels.resize_uninitialized(bytes);
        std::memcpy(glyph.pixels.data(), bitmap->buffer, bytes);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Packing

void Font::ResetPackingState()
{
    // m_PageIndex is left to the caller. The index is bucketed for the current page size; when
    // ResetCachedTexture changes that size afterwards, FindPlaceOnPage notices and buckets again.
    m_PlacedRects.clear();
    m_Corners.clear();
    m_Corners.push_back(Corner{0, 0});
    m_SearchPosition = 0;
    m_CellIndex.Reset(m_PageSize);
}

// Inline: the packer asks it for every corner it tries.
inline bool Font::IsRectFree(const PackingRect& rect) const
{
    // Edges are exclusive, so a cell may end exactly at the page size; 64-bit sums keep the test
    // from overflowing.
    if (rect.x < 0 || rect.y < 0 ||
        static_cast<int64_t>(rect.x) + rect.width > static_cast<int64_t>(m_PageSize) ||
        static_cast<int64_t>(rect.y) + rect.height > static_cast<int64_t>(m_PageSize))
        return false;
    if (rect.width > 0 && rect.height > 0 && m_CellIndex.GetPageSize() == m_PageSize &&
        m_CellIndex.GetCellCount() == m_PlacedRects.size())
        return !m_CellIndex.Overlaps(rect);
    // The latest cells lie where the search is: they are tried first.
    for (size_t i = m_PlacedRects.size(); i-- > 0;)
    {
        const PackingRect& placed = m_PlacedRects[i];
        if (rect.x < placed.x + placed.width && placed.x < rect.x + rect.width &&
            rect.y < placed.y + placed.height && placed.y < rect.y + rect.height)
            return false;
    }
    return true;
}

// Takes the first corner, from m_SearchPosition on, where the cell fits, slides it towards the
// origin and replaces the corner by up to two new ones. On false nothing has been placed and the
// corners are as before.
bool Font::FindPlaceOnPage(int32_t width, int32_t height, PackingRect& placed)
{
    // The page may have grown since the cells were bucketed.
    if (m_CellIndex.GetPageSize() != m_PageSize || m_CellIndex.GetCellCount() != m_PlacedRects.size())
    {
        m_CellIndex.Reset(m_PageSize);
        for (const PackingRect& rect : m_PlacedRects)
            m_CellIndex.Add(rect);
    }
    const bool bucketed = width > 0 && height > 0;
    for (size_t i = m_SearchPosition; i < m_Corners.size(); ++i)
    {
        PackingRect rect{m_Corners[i].x, m_Corners[i].y, width, height};
        if (!IsRectFree(rect))
            continue;
        // Slide towards the page's edges one pixel at a time while the cell stays
        // free and the next position is above 0, so a cell that starts at 1 or
        // more never reaches 0. The cell stops at the nearest placed edge in its
        // way, found in one pass.
        if (rect.x > 1 && bucketed)
            rect.x = m_CellIndex.LeftStop(rect);
        else if (rect.x > 1)
        {
            // Starting at 1 keeps the slide off 0. A cell at x 20 with a neighbour ending at 12 in
            // its rows moves to 12, and without one to 1.
            int32_t stop = 1;
            for (const PackingRect& other : m_PlacedRects)
                if (other.y < rect.y + height && rect.y < other.y + other.height &&
                    other.x + other.width <= rect.x)
                    stop = std::max(stop, other.x + other.width);
            rect.x = stop;
        }
        // The vertical slide follows the horizontal one and tests the columns of the x just found;
        // from the old x it could stop at the wrong edge.
        if (rect.y > 1 && bucketed)
            rect.y = m_CellIndex.LowerStop(rect);
        else if (rect.y > 1)
        {
            int32_t stop = 1;
            for (const PackingRect& other : m_PlacedRects)
                if (other.x < rect.x + width && rect.x < other.x + other.width &&
                    other.y + other.height <= rect.y)
                    stop = std::max(stop, other.y + other.height);
            rect.y = stop;
        }
        m_PlacedRects.push_back(rect);
        m_CellIndex.Add(rect);
        m_Corners.erase(m_Corners.begin() + i);
        m_SearchPosition = i;
        // One corner past the cell's width and one past its height, from the final position: a 10
        // by 12 cell at (0, 0) adds (10, 0) and (0, 12).
        const Corner added[2] = {{rect.x + width, rect.y}, {rect.x, rect.y + height}};
        for (const Corner& corner : added)
        {
            Corner* position = FirstCornerNotBefore(m_Corners.begin(), m_Corners.size(), corner, i);
            if (position != m_Corners.end() && position->x == corner.x && position->y == corner.y)
                continue;
            const size_t at = static_cast<size_t>(position - m_Corners.begin());
            m_Corners.insert(position, corner);
            // Keeps the position on the corner that was next. After the first cell on a page both
            // new corners land before it, the position is 2 of 2, and the next search finds
            // nothing until PackGlyphCell starts again at 0.
            if (at <= m_SearchPosition)
                ++m_SearchPosition;
        }
        placed = rect;
        return true;
    }
    return false;
}

bool Font::PackGlyphCell(int32_t width, int32_t height, int32_t& x, int32_t& y)
{
    PackingRect placed{};
    for (;;)
    {
        const bool fromStart = m_SearchPosition == 0;
        if (FindPlaceOnPage(width, height, placed))
            break;
        if (!fromStart)
        {
            // Corners passed over for a larger cell may take this one, so the page is searched
            // from its start before it counts as full.
            m_SearchPosition = 0;
            continue;
        }
        const uint64_t pageCount = static_cast<uint64_t>(m_TexHeight / std::max(1u, m_PageSize)) *
                                   static_cast<uint64_t>(m_TexWidth / std::max(1u, m_PageSize));
        if (m_PageIndex + 1ull >= pageCount)
            return false;
        // A page left behind is not returned to before the texture is reset. A cell larger than a
        // page therefore uses up the remaining pages and then fails.
        ++m_PageIndex;
        ResetPackingState();
    }
    x = placed.x;
    y = placed.y;
    return true;
}

// With fontTextureFlag set the pixels go into the texture's own image and reach the device when
// the caller applies it; otherwise they are uploaded directly. The pitch doubles as the width, so
// rows must be tightly packed.
void Font::UploadGlyph(Texture2D& texture, const uint8_t* pixels, int32_t x, int32_t y, int32_t pitch,
                       int32_t rows)
{
    if (GetGraphicsCaps().fontTextureFlag)
    {
        ImageReference image;
        if (!texture.GetWritableImageReference(image, 0, 0))
            return;
        ImageReference source(pitch, rows, pitch, kTexFormatAlpha8, const_cast<uint8_t*>(pixels));
        BlitImage(image.ClipImage(x, y, pitch, rows), source, ImageBlitMode::Copy);
        return;
    }
    if (!IsGfxDevice())
        return;
    const int colorSpace = GetActiveColorSpace() == 1 ? texture.GetStoredColorSpace() : 0;
    GetGfxDevice().UploadTextureSubData2D(texture.GetTextureID(), pixels,
                                          static_cast<size_t>(pitch) * static_cast<size_t>(rows), 0, x, y,
                                          pitch, rows, kTexFormatAlpha8, colorSpace);
}

void Font::AppendCharacterInfo(const CharacterInfo& info)
{
    // Both stores need the record: m_CharacterRects is what CacheRects copies from and what the
    // growth test in RequestCharactersInTexture counts.
    m_CharacterRects.push_back(info);
    AddCharacterToLookups(info);
}

// False means that no page had room, and then no record was added. A character without a glyph
// still takes a cell and gets a record, just without pixels.
bool Font::AddCharacterToTexture(uint32_t code, int32_t size, int32_t style, float scale)
{
    RasterizedGlyph& glyph = m_GlyphScratch;
    // The default style affects the rendering alone. The record keeps the requested style, the key
    // later queries use.
    RenderGlyph(code, size, scale, style | static_cast<int32_t>(m_DefaultStyle), glyph);

    // Every stored glyph is at least as tall as it is wide.
    int32_t storedWidth = glyph.width;
    int32_t storedRows = glyph.rows;
    int32_t storedPitch = glyph.pitch;
    bool flipped = false;
    dynamic_array<uint8_t>& stored = m_StoredScratch;
    const uint8_t* pixels = glyph.pixels.empty() ? nullptr : glyph.pixels.data();
    // A glyph 20 wide and 8 high is stored 8 wide and 20 high: source pixel (0, 0) lands in row
    // 19, column 7. The copy also drops any row padding.
    if (pixels != nullptr && glyph.rows < glyph.width)
    {
        storedWidth = glyph.rows;
        storedRows = glyph.width;
        storedPitch = glyph.rows;
        stored.resize_uninitialized(static_cast<size_t>(storedPitch) * static_cast<size_t>(storedRows));
        // Sizes and pointers in locals: the byte stores could alias the
        // glyph's fields, which would then be read again for every pixel.
        const size_t width = static_cast<size_t>(glyph.width);
        const size_t rows = static_cast<size_t>(glyph.rows);
        const size_t pitch = static_cast<size_t>(glyph.pitch);
        const uint8_t* source = glyph.pixels.data();
        uint8_t* turned = stored.data();
        // Source pixel (i, j) goes to row width - 1 - i, column rows - 1 - j.
        for (size_t j = 0; j < rows; ++j)
        {
            const uint8_t* from = source + j * pitch;
            uint8_t* to = turned + (rows - 1 - j);
            for (size_t i = 0; i < width; ++i)
                to[(width - 1 - i) * rows] = from[i];
        }
        pixels = turned;
        flipped = true;
    }
    else if (pixels != nullptr && glyph.width < glyph.pitch)
    {
        storedPitch = glyph.width;
        stored.resize_uninitialized(static_cast<size_t>(storedPitch) * static_cast<size_t>(storedRows));
        for (int32_t j = 0; j < glyph.rows; ++j)
            std::memcpy(stored.data() + static_cast<size_t>(j) * static_cast<size_t>(storedPitch),
                        glyph.pixels.data() + static_cast<size_t>(j) * static_cast<size_t>(glyph.pitch),
                        static_cast<size_t>(storedPitch));
        pixels = stored.data();
    }

    const int32_t padding = m_CharacterPadding;
    Rectf vert = glyph.vert;
    // The quad grows by the padding on each side, and the negative height falls further: with
    // padding 1, (2, 10, 8, -10) becomes (1, 11, 10, -12).
    vert.x -= static_cast<float>(padding);
    vert.y += static_cast<float>(padding);
    vert.width += static_cast<float>(2 * padding);
    vert.height -= static_cast<float>(2 * padding);

    // Spacing is added once, so it lies after the glyph and separates neighbours; unlike padding
    // it stays out of the quad and the texture rectangle.
    const int32_t cellWidth = storedWidth + m_CharacterSpacing + 2 * padding;
    const int32_t cellHeight = storedRows + m_CharacterSpacing + 2 * padding;
    int32_t cellX = 0;
    int32_t cellY = 0;
    if (!PackGlyphCell(cellWidth, cellHeight, cellX, cellY))
        return false;
    PackingRect placed{cellX, cellY, cellWidth, cellHeight};

    // Pages are numbered row by row. Page 5 of size 128 in a 512 wide texture: base 640, column
    // 640 % 512 = 128, row 128 * 1 = 128.
    const uint64_t base = static_cast<uint64_t>(m_PageIndex) * m_PageSize;
    const int32_t u = placed.x + static_cast<int32_t>(base % m_TexWidth);
    const int32_t v = placed.y + static_cast<int32_t>(m_PageSize * (base / m_TexWidth));
    if (pixels != nullptr)
    {
        if (Texture2D* texture = ResolveTexture2D(m_Texture))
            UploadGlyph(*texture, pixels, u + padding, v + padding, storedPitch, storedRows);
    }

    CharacterInfo info;
    info.index = static_cast<int32_t>(code) - m_AsciiStartOffset;
    const float textureWidth = static_cast<float>(m_TexWidth);
    const float textureHeight = static_cast<float>(m_TexHeight);
    // Starts at the far edge with a negative height: an 8 by 16 glyph at (0, 0) in a 256 square
    // texture without padding gives (0, 0.0625, 0.03125, -0.0625).
    info.uv = Rectf(static_cast<float>(u) / textureWidth,
                    static_cast<float>(v + storedRows + 2 * padding) / textureHeight,
                    static_cast<float>(storedWidth + 2 * padding) / textureWidth,
                    -static_cast<float>(storedRows + 2 * padding) / textureHeight);
    info.vert = vert;
    info.advance = glyph.advance;
    // Stored as 0 for the font's own size, as queries normalise it; otherwise the record would not
    // be found.
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    info.lastUsedFrame = CurrentFrame();
    info.flipped = flipped;
    AppendCharacterInfo(info);
    return true;
}

// ---------------------------------------------------------------------------
// The texture

bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    // Records go before the early returns below, so a failed reset leaves no rectangle into the
    // old texture.
    m_CharacterRects.clear();
    CacheRects();

    GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t limit = std::min<uint32_t>(
        caps.maxTextureSize > 0 ? static_cast<uint32_t>(caps.maxTextureSize) : 0, kTextureSizeLimit);
    if (m_TexWidth > limit || m_TexHeight > limit)
    {
        char message[512];
        std::snprintf(
            message, sizeof(message),
            "Failed to update dynamic font (%s) texture; all the needed characters do not fit onto a single "
            "texture (max size %i). Try using less text or a smaller font size.",
            GetName(), static_cast<int>(limit));
        ErrorStringObject(message, GetInstanceID());
        m_TexWidth = limit;
        m_TexHeight = limit;
        return false;
    }
    Texture2D* texture = ResolveTexture2D(m_Texture);
    if (texture == nullptr)
        return false;

    const bool pixelImage = caps.fontTextureFlag;
    if (pixelImage)
        texture->SetIsReadable(true);
    else
        texture->SetIsUnreloadable(true);

    const int renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : 0;
    const bool mobileRenderer = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
                                renderer == kGfxRendererMetal;
    // An existing texture is kept when size and upload state match, except on the listed mobile
    // renderers, where it is initialised again at each reset.
    if (mobileRenderer || texture->GetDataWidth() != static_cast<int>(m_TexWidth) ||
        texture->GetDataHeight() != static_cast<int>(m_TexHeight) || !texture->IsUploaded())
    {
        if (!texture->InitTexture(static_cast<int>(m_TexWidth), static_cast<int>(m_TexHeight),
                                  kTexFormatAlpha8, 0, 1, -1, nullptr))
            return false;
        texture->Apply(false, false);
    }

    const size_t bytes = static_cast<size_t>(m_TexWidth) * static_cast<size_t>(m_TexHeight);
    uint8_t stackBuffer[kStackClearBytes];
    uint8_t* zeros = stackBuffer;
    if (bytes > kStackClearBytes)
        zeros = static_cast<uint8_t*>(
            MemoryManagerAllocate(bytes, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    std::memset(zeros, 0, bytes);
    UploadGlyph(*texture, zeros, 0, 0, static_cast<int32_t>(m_TexWidth), static_cast<int32_t>(m_TexHeight));
    if (zeros != stackBuffer)
        MemoryManagerFree(zeros, kMemTempAlloc);
    if (pixelImage)
        texture->Apply(false, false);

    ResetPackingState();
    m_PageIndex = 0;
    // At font size 16 a page is at least 128 pixels, within the texture's width. An already larger
    // page stays.
    m_PageSize = PageSizeFor(m_TexWidth, m_PageSize, 8 * static_cast<int64_t>(m_FontSize));
    return true;
}

// Changes the numbers alone; ResetCachedTexture must follow to check the limit and resize the
// texture. From 256 by 256 the steps are 256 by 512, then 512 by 512. A largestSize of 0, when
// each character had the font's own size, asks for no larger page.
void Font::GrowTexture(int32_t largestSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    m_PageSize = PageSizeFor(m_TexWidth, m_PageSize, 4 * static_cast<int64_t>(largestSize));
}

void Font::CollectUsedCharacters(const uint16_t* text, int32_t count,
                                 dynamic_array<CharacterInfo>& merged) const
{
    const int32_t frame = CurrentFrame();
    merged.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        CharacterInfo unit;
        unit.index = text[i];
        // Here -1 means size and style come from the tags. Text units come first at their old
        // positions, so tag offsets still match when the request loops over merged instead of the
        // text.
        unit.size = -1;
        unit.style = -1;
        merged.push_back(unit);
    }
    auto addUsed = [&](const CharacterInfo& info)
    {
        if (info.index == -1 || info.lastUsedFrame != frame)
            return;
        CharacterInfo unit;
        unit.index = static_cast<uint16_t>(info.index);
        unit.size = info.size;
        unit.style = info.style;
        merged.push_back(unit);
    };
    for (const CharacterInfo& slot : m_CharacterTable)
        addUsed(slot);
    for (const CharacterInfo& info : m_ExtendedCharacters)
        addUsed(info);
}

// Looks up each character and adds the missing ones. When one does not fit, the texture is emptied
// and the pass starts again over a merged list of this text and the characters already used this
// frame, growing the texture until the list fits or the size limit ends it with false.
bool Font::RequestCharactersInTexture(const uint16_t* text, int32_t count, int32_t size, int32_t style,
                                      const dynamic_array<TextFormatTag>* tags, float scale)
{
    if (!IsDynamic())
        return true;
    if (DereferenceInstanceID(m_Texture.GetInstanceID()) == nullptr && !ResetCachedTexture())
        return false;

    dynamic_array<CharacterInfo> merged(kMemTempAlloc);
    bool haveMerged = false;
    bool modified = false;
    int32_t largestSize = 0;
    dynamic_array<TextFormat> formats(kMemTempAlloc);
    const int32_t tagCount = tags != nullptr ? static_cast<int32_t>(tags->size()) : 0;
    // The frame every character found is stamped with, read once.
    TimeManager* time = GetTimeManagerPtr();
    const int32_t frame = time != nullptr ? time->GetFrameCount() : 0;

    bool restart = true;
    while (restart)
    {
        restart = false;
        formats.clear();
        TextFormat bottom;
        bottom.size = size;
        bottom.style = style;
        formats.push_back(bottom);
        int32_t tagIndex = 0;
        for (int32_t e = 0; e < count; ++e)
        {
            // A tag at 0 with length 3 moves e to 3, and a tag starting there is taken in the same
            // loop.
            while (tagIndex < tagCount && e >= (*tags)[static_cast<size_t>(tagIndex)].start)
            {
                const TextFormatTag& tag = (*tags)[static_cast<size_t>(tagIndex)];
                ApplyTextFormatTag(tag, formats);
                e += tag.length;
                ++tagIndex;
            }
            if (e >= count)
                break;
            int32_t unitSize = formats.back().size;
            int32_t unitStyle = formats.back().style;
            uint32_t unit = haveMerged ? 0u : text[e];
            if (haveMerged)
            {
                const CharacterInfo& entry = merged[static_cast<size_t>(e)];
                unit = static_cast<uint16_t>(entry.index);
                if (entry.size != -1)
                {
                    unitSize = entry.size;
                    unitStyle = entry.style;
                }
            }
            if (unitSize == m_FontSize)
                unitSize = 0;
            unitSize = std::min(unitSize, kMaxFontSize);
            largestSize = std::max(largestSize, unitSize);
            // Codes below 32 get no glyph. The lookup also stamps the frame, by which
            // CollectUsedCharacters later recognises the character as used.
            if (unit < 32 || HasCharacterInTextureAt(unit, unitSize, unitStyle, frame))
                continue;
            if (AddCharacterToTexture(unit, unitSize, unitStyle, scale))
            {
                modified = true;
                continue;
            }
            // The texture is full: start again from an empty one with everything
            // this frame needs, grown when that set is large or a fill failed twice.
            if (haveMerged)
                GrowTexture(largestSize);
            else
            {
                // Must precede the reset, which empties the lookups read here.
                CollectUsedCharacters(text, count, merged);
                haveMerged = true;
                // With 100 records, a list of 90 exceeds 80 and the texture grows at once; with
                // 50, emptying it is tried first.
                if (static_cast<double>(merged.size()) > 0.8 * static_cast<double>(m_CharacterRects.size()))
                    GrowTexture(largestSize);
            }
            if (!ResetCachedTexture())
                return false;
            restart = true;
            break;
        }
        if (restart && haveMerged)
        {
            text = nullptr;
            count = static_cast<int32_t>(merged.size());
        }
    }

    // Glyphs written to the texture's image are applied once here rather than one by one.
    if (modified && GetGraphicsCaps().fontTextureFlag)
    {
        if (Texture2D* texture = ResolveTexture2D(m_Texture))
            texture->Apply(false, false);
    }
    // A rebuild moves glyphs, so cached meshes hold outdated rectangles. They are dropped before
    // scripts are told, which happens at the outermost level only.
    if (haveMerged)
    {
        ++s_RebuildDepth;
        FontTextureChanged();
        --s_RebuildDepth;
        if (s_RebuildDepth == 0)
            NotifyTextureRebuilt();
    }
    return true;
}

// With advances 5, 7, 6 and width 12 the sums are 5, 12, 18, so the result is 2: an exact fit
// still counts. If everything fits it is count, and a zero advance ends the search with -1.
int32_t Font::GetCharacterIndexAtWidth(const uint16_t* text, int32_t count, int32_t size, int32_t style,
                                       float width)
{
    RequestCharactersInTexture(text, count, 0, 0, nullptr, 1.0f);
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const float advance = GetCharacterWidth(text[i], size, style);
        if (advance == 0.0f)
            return -1;
        sum += advance;
        if (sum > width)
            return i;
    }
    return count;
}
} // namespace TextRenderingPrivate
