// The serialized form of Font: every transfer kind of the current version in
// both byte orders, and the upgrades of versions 1 to 3 (line spacing, the old
// grid layout, character records with a "width").
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Text/tests/FontTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
// Runs the source over a StreamWrite whose output lands in memory blocks, then copies those blocks
// into one flat vector. The source is taken by non-const reference, so callers must name their
// lambda first; a temporary would not bind.
template <class Source> std::vector<uint8_t> WriteWith(Source& source)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(0);
    write.GetCachedWriter().InitWrite(memory);
    source(write);
    // The length and the blocks are read only after CompleteWriting has ended the write.
    write.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetFileLength()));
    // The blocks hold 256 bytes each, so byte 300 is found in block 1 at offset 44. The same size
    // is passed to the reader in ByteSource.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetCacheBlocks()[i / 256][i % 256];
    return bytes;
}

// The way back from WriteWith: lays flat bytes out in blocks again and offers a reader over them.
// ReadInto keeps it on the stack for as long as its transfer reads.
struct ByteSource
{
    explicit ByteSource(const std::vector<uint8_t>& bytes) : memory(kMemTempAlloc)
    {
        CacheCursorWriter cursor;
        cursor.InitWrite(memory);
        cursor.WriteLarge(bytes.data(), bytes.size());
        cursor.CompleteWriting();
        // The reader is made in the body and not in the initializer list because the blocks it
        // takes are filled only once the cursor has completed its write.
        reader = std::make_unique<MemoryCacherReadBlocks>(memory.GetCacheBlocks(),
                                                          static_cast<int32_t>(bytes.size()), 256);
    }
    BlockMemoryCacheWriter memory;
    // Declared after the memory, so it is destroyed before the blocks it was built from.
    std::unique_ptr<MemoryCacherReadBlocks> reader;
};

// The values index the name table in KindName, so a new kind needs a name at the same position
// there.
enum ReadKind
{
    kStream,
    kSwappedStream,
    kConverting,
    kConvertingSwapped,
};

// Loads the bytes into the object by one of four paths. The bytes come by value because swapping
// works in place, and the tests feed the same vector to one kind after another. An ASSERT in here
// leaves only this function: the calling test goes on with an object that was not read.
void ReadInto(Object& object, std::vector<uint8_t> bytes, const TypeTree& tree, ReadKind kind)
{
    const bool swapped = kind == kSwappedStream || kind == kConvertingSwapped;
    if (swapped)
    {
        // The tree tells the swap where each field lies and how wide it is, so it must describe
        // exactly these bytes.
        ASSERT_TRUE(SwapObjectBytes(tree, bytes));
    }
    ByteSource source(bytes);
    const uint32_t flags = swapped ? static_cast<uint32_t>(kTransferOtherByteOrder) : 0u;
    if (kind == kStream || kind == kSwappedStream)
    {
        // The two direct kinds get no tree: the object takes the bytes in the order of its own
        // current layout. That is why the callers use them only for data of the current version.
        if (kind == kStream)
        {
            StreamRead transfer(flags, object.GetMemoryLabel());
            transfer.GetCachedReader().InitRead(*source.reader, 0, bytes.size());
            object.TransferRead(transfer);
            // The end position must equal the size of the data. A field read too much or too
            // little shows up here even if the values checked later happen to be right.
            EXPECT_EQ(bytes.size(), transfer.GetCachedReader().EndRead());
        }
        else
        {
            SwappedStreamRead transfer(flags, object.GetMemoryLabel());
            transfer.GetCachedReader().InitRead(*source.reader, 0, bytes.size());
            object.TransferSwappedRead(transfer);
            EXPECT_EQ(bytes.size(), transfer.GetCachedReader().EndRead());
        }
        return;
    }
    // The converting kinds get the tree of the stored data, so fields can be found by name and
    // version although the layout differs from the current one.
    ConvertingRead transfer(tree.Root(), 0, bytes.size(), flags, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(*source.reader, 0, bytes.size());
    // The object is read only if the root matches, and EndTransfer is called only after a
    // successful begin. With no match the object keeps its fresh state, which the expectations of
    // the caller then catch.
    if (transfer.BeginTransfer("Base", "Font", nullptr, true) != 0)
    {
        object.TransferConvertingRead(transfer);
        transfer.EndTransfer();
    }
    transfer.GetCachedReader().EndRead();
}

// A Rectf or a "map" of kerning pairs, as older data stored them.
struct StoredRect
{
    float x = 0, y = 0, width = 0, height = 0;
    static const char* GetTypeString() { return "Rectf"; }
    // One template serves both the tree builder and the writer, so the tree and the bytes cannot
    // differ in the order of the fields. The other stored types follow the same pattern.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

// One character of older data: version 1 stored a "width", version 2 the
// advance. The version is the data's, as type trees are built from a blank element.
int s_StoredCharacterVersion = 2;

struct StoredCharacter
{
    // Taken from the global when the element is constructed. A blank element made while the tree
    // is built therefore gets the version set at that moment, which must equal the version of the
    // elements actually written.
    int version = s_StoredCharacterVersion;
    uint32_t index = 0;
    StoredRect uv, vert;
    float advance = 0;
    bool flipped = false;
    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        // Both versions keep a float in this place and differ in its name. A reader that looks for
        // "advance" finds none in version 1 data.
        transfer.Transfer(advance, version == 2 ? "advance" : "width");
        // Version 1 ends after the float, so a font read from it has to supply the flag itself;
        // the test below expects false.
        if (version == 2)
            transfer.Transfer(flipped, "flipped");
        transfer.Align();
    }
};

struct StoredKerning
{
    std::vector<std::pair<std::pair<uint16_t, uint16_t>, float>> values;
    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Written as an array of ((first, second), value) entries under the type name "map", which
        // lets a plain vector stand for the container.
        transfer.TransferSTLStyleArray(values);
    }
};

// The font's stream form at a given version, written field by field.
struct StoredFont
{
    // Decides whether the grid fields are part of the data, so it has to be set before Encode. The
    // values below are defaults that the tests override where they matter.
    int version = 4;
    EngineString name = EngineString("Stored");
    int32_t asciiStartOffset = 0;
    float tracking = 1.0f, lineSpacing = 2.0f;
    int32_t characterSpacing = 1, characterPadding = 0, convertCase = 0;
    PPtr<Material> material;
    std::vector<StoredCharacter> rects;
    PPtr<Object> texture;
    StoredKerning kerning;
    float pixelScale = 0.5f;
    bool grid = false;
    int32_t columns = 0, rows = 0;
    std::vector<std::pair<int32_t, float>> perCharacterKerning;
    std::vector<char> fontData;
    float fontSize = 16.0f, ascent = 0.0f;
    uint32_t defaultStyle = 0;
    std::vector<EngineString> names;
    std::vector<PPtr<Object>> fallbacks;
    int32_t renderingMode = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(asciiStartOffset, "m_AsciiStartOffset");
        transfer.Transfer(tracking, "m_Tracking");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(characterSpacing, "m_CharacterSpacing");
        transfer.Transfer(characterPadding, "m_CharacterPadding");
        transfer.Transfer(convertCase, "m_ConvertCase");
        transfer.Transfer(material, "m_DefaultMaterial");
        transfer.Transfer(rects, "m_CharacterRects");
        // The member is a pointer to a plain Object, while the tree must name the type the font
        // declares, so the type string is given by hand.
        transfer.TransferWithTypeString(texture, "m_Texture", "PPtr<Texture>");
        transfer.Transfer(kerning, "m_KerningValues");
        transfer.Transfer(pixelScale, "m_PixelScale");
        transfer.Align();
        // Up to version 3 these fields sit between the pixel scale and the font data. Without a
        // tree, a version 4 reader would take them for the start of the font data.
        if (version <= 3)
        {
            transfer.Transfer(grid, "m_GridFont");
            transfer.Align();
            transfer.Transfer(columns, "m_FontCountX");
            transfer.Transfer(rows, "m_FontCountY");
            transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
        }
        transfer.Transfer(fontData, "m_FontData");
        transfer.Align();
        transfer.Transfer(fontSize, "m_FontSize");
        transfer.Transfer(ascent, "m_Ascent");
        transfer.Transfer(defaultStyle, "m_DefaultStyle");
        transfer.Transfer(names, "m_FontNames");
        transfer.Transfer(fallbacks, "m_FallbackFonts");
        transfer.Align();
        transfer.Transfer(renderingMode, "m_FontRenderingMode");
    }
};

// Passes the same Transfer over the tree builder and then over a writer, which keeps both results
// in step. The root node exists only in the tree; the stream begins directly with the name. The
// global character version must already be set when this is called.
void Encode(StoredFont& stored, std::vector<uint8_t>& bytes, TypeTree& tree)
{
    TypeTreeBuild build(tree, 0);
    build.BeginTransfer("Base", "Font", nullptr, 0);
    stored.Transfer(build);
    build.EndTransfer();
    auto write = [&](StreamWrite& transfer) { stored.Transfer(transfer); };
    bytes = WriteWith(write);
}

// The quad is 3 wide while the tests pass an advance of 7, so the result shows which of the two a
// reader used.
StoredCharacter StoredGlyph(uint32_t index, float advance, int version = 2)
{
    StoredCharacter character;
    character.version = version;
    character.index = index;
    character.uv = StoredRect{0.25f, 0.5f, 0.125f, 0.0625f};
    character.vert = StoredRect{1.0f, 2.0f, 3.0f, -4.0f};
    character.advance = advance;
    return character;
}

// Hands each ID back unchanged and notes it, so the order of the visits can be compared
// afterwards.
class IDCollector : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        seen.push_back(instanceID);
        return instanceID;
    }
    std::vector<int32_t> seen;
};

const char* KindName(ReadKind kind)
{
    static const char* const kNames[] = {"stream", "swapped stream", "converting", "converting swapped"};
    return kNames[kind];
}
} // namespace

TEST_F(FontTest, StoredFontsReadInEveryKindAndVersion)
{
    const struct
    {
        int version;
        // Stored as a float and read as an integer, cut toward zero: 12.9 gives 12 and -12.9 gives
        // -12, where rounding down would give -13.
        float fontSize;
        int32_t expectedSize;
        float expectedLineSpacing;
        int characterVersion;
        float expectedAdvance;
    } cases[] = {
        {4, 12.9f, 12, 2.0f, 2, 7.0f},
        {4, -12.9f, -12, 2.0f, 2, 7.0f},
        {3, 16.0f, 16, 2.0f, 2, 7.0f},
        {2, 16.0f, 16, 2.0f, 2, 7.0f},
        {1, 16.0f, 16, 3.0f, 2, 7.0f},
        // A character of another version takes the width of its quad as its advance.
        {4, 16.0f, 16, 2.0f, 1, 3.0f},
    };
    for (const auto& c : cases)
    {
        // Set before Encode because the tree is built from blank elements, and put back right
        // after it. No assertion lies between the two, so a failing case cannot leave version 1
        // behind for later tests.
        s_StoredCharacterVersion = c.characterVersion;
        StoredFont stored;
        stored.version = c.version;
        stored.fontSize = c.fontSize;
        stored.rects.push_back(StoredGlyph('x', 7.0f, c.characterVersion));
        stored.kerning.values.push_back({{'A', 'V'}, -0.5f});
        stored.names.push_back(EngineString("Family"));
        std::vector<uint8_t> bytes;
        TypeTree tree;
        Encode(stored, bytes, tree);
        s_StoredCharacterVersion = 2;
        const bool current = c.version == 4 && c.characterVersion == 2;
        for (ReadKind kind : {kStream, kSwappedStream, kConverting, kConvertingSwapped})
        {
            // Older data, or older characters inside a current font, can be read only with the
            // tree at hand, so the direct kinds are left out for them.
            if (!current && (kind == kStream || kind == kSwappedStream))
                continue;
            Font& font = MakeFont();
            ReadInto(font, bytes, tree, kind);
            font.AwakeAfterLoad(0);
            SCOPED_TRACE(testing::Message() << "version " << c.version << ", " << KindName(kind));
            EXPECT_STREQ("Stored", font.GetName());
            EXPECT_EQ(c.expectedSize, font.GetFontSize());
            EXPECT_FLOAT_EQ(c.expectedLineSpacing, font.GetLineSpacing());
            EXPECT_FLOAT_EQ(0.5f, font.GetPixelScale());
            ASSERT_EQ(1u, font.GetCharacterRects().size());
            EXPECT_FLOAT_EQ(c.expectedAdvance, font.GetCharacterWidth('x', 0, 0));
            Rectf vert, uv;
            // Starts as true so that the check for false proves the call wrote it.
            bool flipped = true;
            font.GetCharacterRenderInfo('x', 0, 0, vert, uv, flipped);
            EXPECT_EQ(Rectf(0.25f, 0.5f, 0.125f, 0.0625f), uv);
            EXPECT_EQ(Rectf(1.0f, 2.0f, 3.0f, -4.0f), vert);
            EXPECT_FALSE(flipped);
            ASSERT_EQ(1u, font.GetKerningValues().size());
            EXPECT_EQ('V', font.GetKerningValues()[0].first.second);
            EXPECT_FLOAT_EQ(-0.5f, font.GetKerningValues()[0].second);
            ASSERT_EQ(1u, font.GetFontNames().size());
            EXPECT_EQ(EngineString("Family"), font.GetFontNames()[0]);
        }
    }
}

TEST_F(FontTest, AGridOfSixteenBySixteenCellsBecomesTwoHundredFiftySixCharacters)
{
    // A version 3 grid stores no character records, only the counts of columns and rows, the first
    // code and a list of advances. Reading it has to produce 16 * 16 = 256 records.
    StoredFont stored;
    stored.version = 3;
    stored.grid = true;
    stored.columns = 16;
    stored.rows = 16;
    stored.asciiStartOffset = 32;
    stored.lineSpacing = 16.0f;
    // 'A' appears twice on purpose: the later entry wins, as the expected 0.75 below shows.
    stored.perCharacterKerning = {{'A', 0.5f}, {'A', 0.75f}, {'B', 0.25f}};
    std::vector<uint8_t> bytes;
    TypeTree tree;
    Encode(stored, bytes, tree);
    for (ReadKind kind : {kConverting, kConvertingSwapped})
    {
        SCOPED_TRACE(KindName(kind));
        Font& font = MakeFont();
        Texture2D& texture = MakeTexture();
        ASSERT_TRUE(texture.InitTexture(64, 64, kTexFormatAlpha8, 0, 1, -1, nullptr));
        ReadInto(font, bytes, tree, kind);
        ASSERT_EQ(256u, font.GetCharacterRects().size());
        // The scale stays at -16 between reading and awakening. AwakeAfterLoad turns it into a
        // real scale with the help of the texture, so the texture has to be set before that call.
        EXPECT_FLOAT_EQ(-16.0f, font.GetPixelScale());
        // Cell 17 is column 1 of row 1. Rows count from the top while v grows upward, and y is the
        // lower edge of the cell: 1 - 2/16 = 0.875.
        const CharacterInfo& cell = font.GetCharacterRects()[17];
        EXPECT_FLOAT_EQ(1.0f / 16.0f, cell.uv.x);
        EXPECT_FLOAT_EQ(1.0f - 2.0f / 16.0f, cell.uv.y);
        EXPECT_FLOAT_EQ(1.0f / 16.0f, cell.uv.width);
        EXPECT_FLOAT_EQ(1.0f / 16.0f, cell.uv.height);
        // Records begin at the start offset of 32, so 'A' (65) is record 33. Advances are still
        // fractions of a cell here, and a character missing from the list gets a whole cell, 1.0.
        EXPECT_FLOAT_EQ(0.75f, font.GetCharacterRects()['A' - 32].advance);
        EXPECT_FLOAT_EQ(1.0f, font.GetCharacterRects()[0].advance);

        font.SetTexture(PPtr<Texture>(&texture));
        font.AwakeAfterLoad(0);
        // 16 columns over a 64 pixel wide texture: a pixel is a quarter of a cell.
        EXPECT_FLOAT_EQ(0.25f, font.GetPixelScale());
        // A cell is 64 / 16 = 4 pixels wide, and the height is negative because the quad extends
        // downward.
        EXPECT_EQ(Rectf(0.0f, 0.0f, 4.0f, -4.0f), font.GetCharacterRects()[0].vert);
        // The stored spacing of 16 has been divided by the scale: 16 / 0.25 = 64.
        EXPECT_FLOAT_EQ(16.0f, font.GetLineSpacing() * 0.25f);
        // 'B' advances a quarter of a 4 pixel cell, which is 1 pixel.
        EXPECT_FLOAT_EQ(1.0f, font.GetCharacterWidth('B', 0, 0));
    }
}

TEST_F(FontTest, ADynamicFontSavedAndLoadedAgainHasNoCharacters)
{
    Font& source = MakeDynamicFont("OrvexTestSans.ttf", 16);
    const std::vector<uint16_t> text = Units("AB");
    // Puts two characters into the source before it is saved. Without them the empty list of the
    // copy would prove nothing.
    ASSERT_TRUE(source.RequestCharactersInTexture(text.data(), 2, 0, 0, nullptr, 1.0f));
    ASSERT_EQ(2u, source.GetCharacterRects().size());
    auto write = [&](StreamWrite& transfer) { source.TransferWrite(transfer); };
    const std::vector<uint8_t> bytes = WriteWith(write);
    TypeTree tree;
    // The tree comes from the font itself and not from a StoredFont, so this is a true round trip
    // of the current version.
    GenerateTypeTree(source, tree, 0);
    for (ReadKind kind : {kStream, kSwappedStream, kConverting, kConvertingSwapped})
    {
        SCOPED_TRACE(KindName(kind));
        Font& copy = MakeFont();
        ReadInto(copy, bytes, tree, kind);
        EXPECT_TRUE(copy.IsDynamic());
        EXPECT_TRUE(copy.GetCharacterRects().empty());
        EXPECT_EQ(source.GetFontData().size(), copy.GetFontData().size());
        EXPECT_EQ(16, copy.GetFontSize());
        EXPECT_EQ(source.GetTexturePPtr(), copy.GetTexturePPtr());
        copy.AwakeAfterLoad(0);
        // The copy has only the font data to work from, so this succeeds only if the data arrived
        // whole and the faces can be opened on it.
        ASSERT_TRUE(copy.RequestCharactersInTexture(text.data(), 2, 0, 0, nullptr, 1.0f));
        EXPECT_FLOAT_EQ(source.GetCharacterWidth('A', 0, 0), copy.GetCharacterWidth('A', 0, 0));
    }
}

TEST_F(FontTest, ReadingALiveDynamicFontAgainReopensItsFaces)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    // The faces must be open before the second read; otherwise the test would only cover a first
    // load.
    ASSERT_FALSE(font.GetFaceCache().IsEmpty());
    auto write = [&](StreamWrite& transfer) { font.TransferWrite(transfer); };
    const std::vector<uint8_t> bytes = WriteWith(write);
    TypeTree tree;
    GenerateTypeTree(font, tree, 0);
    // The data is read into a new buffer; faces on the old one would be dangling.
    font.GetFontData() = dynamic_array<char>(kMemFont);
    // The bytes were written before the buffer was replaced, so they still hold the full font
    // data.
    ReadInto(font, bytes, tree, kStream);
    font.AwakeAfterLoad(0);
    const std::vector<uint16_t> text = Units("A");
    ASSERT_TRUE(font.RequestCharactersInTexture(text.data(), 1, 0, 0, nullptr, 1.0f));
    EXPECT_FLOAT_EQ(10.0f, font.GetCharacterWidth('A', 0, 0));
}

TEST_F(FontTest, TheTypeTreeNamesTheFieldsWithTheirMetaFlags)
{
    Font& font = MakeFont();
    TypeTree tree;
    GenerateTypeTree(font, tree, 0);
    TypeTreeCursor root = tree.Root();
    EXPECT_STREQ("Font", root.Type());
    EXPECT_EQ(4, root.Version());
    std::vector<std::string> fields;
    // After the name part of every named object.
    for (TypeTreeCursor child = root.FirstChild(); child.IsValid(); child = child.NextSibling())
    {
        // Joins name, type and the lowest meta flag bit into one string, so a single comparison
        // covers all three along with the order of the fields.
        fields.push_back(std::string(child.Name()) + ":" + child.Type() + ":" +
                         std::to_string(child.MetaFlags() & 1));
        if (std::string(child.Name()) == "m_CharacterRects")
        {
            // Steps down from the vector to its array, whose first child is the size and whose
            // second is the element.
            TypeTreeCursor element = child.FirstChild().FirstChild().NextSibling();
            EXPECT_STREQ("CharacterInfo", element.Type());
            EXPECT_EQ(2, element.Version());
        }
    }
    // Erasing from an empty vector would be undefined, so this has to stop the test first. The
    // entry removed is the name that precedes the fields of the font.
    ASSERT_FALSE(fields.empty());
    fields.erase(fields.begin());
    EXPECT_EQ(
        (std::vector<std::string>{
            "m_AsciiStartOffset:int:0", "m_Tracking:float:0", "m_LineSpacing:float:0",
            "m_CharacterSpacing:int:0", "m_CharacterPadding:int:0", "m_ConvertCase:int:0",
            "m_DefaultMaterial:PPtr<Material>:0", "m_CharacterRects:vector:0", "m_Texture:PPtr<Texture>:1",
            "m_KerningValues:map:1", "m_PixelScale:float:1", "m_FontData:vector:1", "m_FontSize:float:1",
            "m_Ascent:float:1", "m_DefaultStyle:unsigned int:1", "m_FontNames:vector:1",
            "m_FallbackFonts:vector:1", "m_FontRenderingMode:int:0"}),
        fields);
}

TEST_F(FontTest, TheRemapVisitsTheMaterialTheTextureAndEveryFallback)
{
    Font& font = MakeFont();
    // The four IDs differ, so a reference that is skipped, repeated or visited out of order
    // changes the collected list.
    font.SetDefaultMaterial(PPtr<Material>(101));
    font.SetTexture(PPtr<Texture>(102));
    font.GetFallbackFonts().push_back(PPtr<TextRendering::Font>(103));
    font.GetFallbackFonts().push_back(PPtr<TextRendering::Font>(104));
    IDCollector collector;
    PPtrRemap remap(0, false);
    remap.SetGenerateIDFunctor(&collector);
    font.TransferRemap(remap);
    EXPECT_EQ((std::vector<int32_t>{101, 102, 103, 104}), collector.seen);
}

TEST_F(FontTest, AFontSizeNoIntegerHoldsReadsAsZeroWithAnError)
{
    // None of these fits a 32 bit integer, and converting such a float directly is undefined in
    // C++. The reader therefore has to test the range first, and NaN too, which compares false
    // with any bound.
    for (float size : {std::nanf(""), INFINITY, -INFINITY, 1e20f, -1e20f})
    {
        StoredFont stored;
        stored.fontSize = size;
        std::vector<uint8_t> bytes;
        TypeTree tree;
        Encode(stored, bytes, tree);
        for (ReadKind kind : {kStream, kConverting})
        {
            Font& font = MakeFont();
            // A new capture for each read, so the count below means one message per load and not
            // one for all of them.
            LogCapture capture;
            capture.Expect("which is out of range; it is read as 0");
            ReadInto(font, bytes, tree, kind);
            EXPECT_EQ(0, font.GetFontSize()) << size;
            const std::vector<CapturedLogMessage> messages = capture.Messages();
            ASSERT_EQ(1u, messages.size());
        }
    }
}
