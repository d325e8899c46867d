// Font faces over FreeType and the fixture fonts: style words in names,
// faces per character, the device index, faces from font data, ascent and
// line spacing, and FreeType's start on the engine allocator.
#include <gtest/gtest.h>

#include "Runtime/Text/tests/FontTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
void* RefuseRecord(size_t)
{
    return nullptr;
}
} // namespace

TEST_F(FontTest, StyleWordsInEitherOrderFindTheBoldItalicFace)
{
    for (const char* name : {"Orvex Test Sans Bold Italic", "Orvex Test Sans Italic Bold"})
    {
        Font& font = MakeDynamicFont(nullptr, 16, {name});
        FT_Face face = FontFaceCache::GetFaceForCharacter(font.GetFaceCache(), font.GetFontNames(),
                                                          font.GetFallbackFonts(), 0, 'A');
        ASSERT_NE(nullptr, face) << name;
        EXPECT_STREQ("Orvex Test Sans", face->family_name);
        // FreeType's italic flag is 1 and bold is 2; the mask 3 keeps just these two bits.
        EXPECT_EQ(FT_STYLE_FLAG_BOLD | FT_STYLE_FLAG_ITALIC, face->style_flags & 3) << name;
        // Keys number styles differently: bold is 1, as the device test below shows, and both
        // together are 3. The cached name has lost its style words.
        EXPECT_NE(nullptr, font.GetFaceCache().Find(FontFaceKey{EngineString("Orvex Test Sans"), 3}));
    }
}

TEST_F(FontTest, AFaceWithoutTheGlyphHandsItToTheNextName)
{
    // The first family has letters but no digits and the second does not exist, so '5' has to go
    // past both to the system's fallbacks.
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16, {"Orvex Test Sans", "No Such Family"});
    FT_Face letter = FontFaceCache::GetFaceForCharacter(font.GetFaceCache(), font.GetFontNames(),
                                                        font.GetFallbackFonts(), 0, 'A');
    // Digits are only in "Helvetica", one of the system's fallback families.
    FT_Face digit = FontFaceCache::GetFaceForCharacter(font.GetFaceCache(), font.GetFontNames(),
                                                       font.GetFallbackFonts(), 0, '5');
    ASSERT_NE(nullptr, letter);
    ASSERT_NE(nullptr, digit);
    EXPECT_STREQ("Orvex Test Sans", letter->family_name);
    EXPECT_STREQ("Helvetica", digit->family_name);
    // One text mixes the faces, each glyph with its own advance.
    const std::vector<uint16_t> text = Units("A5");
    ASSERT_TRUE(font.RequestCharactersInTexture(text.data(), 2, 0, 0, nullptr, 1.0f));
    EXPECT_FLOAT_EQ(10.0f, font.GetCharacterWidth('A', 0, 0));
    EXPECT_FLOAT_EQ(9.0f, font.GetCharacterWidth('5', 0, 0));
    // 'Q' is in none of the fonts: the search then ends in null and does not hand back a face that
    // lacks the glyph.
    EXPECT_EQ(nullptr, FontFaceCache::GetFaceForCharacter(font.GetFaceCache(), font.GetFontNames(),
                                                          font.GetFallbackFonts(), 0, 'Q'));
}

TEST_F(FontTest, FallbackFontsLendTheFacesTheyOpened)
{
    // This font opens the Helvetica face from its own data. The second one has that name and the
    // fallback link but no data, so its face has to be borrowed.
    Font& digits = MakeDynamicFont("OrvexTestDigits.ttf", 16);
    Font& font = MakeFont();
    font.SetConvertCase(Font::kDynamicConvertCase);
    font.SetFontSize(16);
    font.GetFontNames().emplace_back("Helvetica");
    font.GetFallbackFonts().push_back(PPtr<TextRendering::Font>(&digits));
    font.SetTexture(PPtr<Texture>(&MakeTexture()));
    font.AwakeAfterLoad(0);
    // 12.8 is 0.8 of the size 16 and comes from the borrowed face, as this font has none of its
    // own.
    EXPECT_FLOAT_EQ(12.8f, font.GetAscent());
    FT_Face face = FontFaceCache::FindFace(font.GetFaceCache(), FontFaceKey{EngineString("Helvetica"), 0},
                                           font.GetFallbackFonts());
    EXPECT_EQ(*digits.GetFaceCache().Find(FontFaceKey{EngineString("Helvetica"), 0}), face);
    // The borrowed face is not entered in the borrower's cache; it stays listed by the font that
    // opened it.
    EXPECT_EQ(nullptr, font.GetFaceCache().Find(FontFaceKey{EngineString("Helvetica"), 0}));
}

TEST_F(FontTest, AMissingDeviceFamilyAsksThePlatformOnce)
{
    FontFaceCache cache;
    const FontFaceKey key{EngineString("No Such Family"), 0};
    EXPECT_EQ(nullptr, OSFontIndex::LoadFace(cache, key));
    ASSERT_NE(nullptr, OSFontIndex::Get());
    EXPECT_EQ(1u, OSFontIndex::Get()->GetPlatformLookupCount());
    // The second request is answered from the index: the miss is stored as an entry with an empty
    // path, so the count stays at 1.
    EXPECT_EQ(nullptr, OSFontIndex::LoadFace(cache, key));
    EXPECT_EQ(1u, OSFontIndex::Get()->GetPlatformLookupCount());
    ASSERT_NE(nullptr, OSFontIndex::Get()->Find(key));
    EXPECT_TRUE(OSFontIndex::Get()->Find(key)->path.empty());
    EXPECT_TRUE(cache.IsEmpty());

    // A found family scans its file once; other styles come from the scan.
    FT_Face bold = OSFontIndex::LoadFace(cache, FontFaceKey{EngineString("Orvex Test Sans"), 1});
    ASSERT_NE(nullptr, bold);
    EXPECT_EQ(FT_STYLE_FLAG_BOLD, bold->style_flags & 3);
    // One look-up for the missing family and one for this one.
    EXPECT_EQ(2u, OSFontIndex::Get()->GetPlatformLookupCount());
}

TEST_F(FontTest, AnAliasedFamilyResolvesThroughTheMatchedFamily)
{
    ios::SetFontFamilyAliases({{"Arial", "Orvex Test Sans"}});
    FontFaceCache cache;
    FT_Face face = OSFontIndex::LoadFace(cache, FontFaceKey{EngineString("Arial"), 0});
    ASSERT_NE(nullptr, face);
    EXPECT_STREQ("Orvex Test Sans", face->family_name);
    // The index files the result under the requested name, though the face reports the matched
    // family.
    ASSERT_NE(nullptr, OSFontIndex::Get()->Find(FontFaceKey{EngineString("Arial"), 0}));
}

TEST_F(FontTest, ABoldFileFromDataAlsoAnswersThePlainStyle)
{
    Font& font = MakeDynamicFont("OrvexTestSans-Bold.ttf", 16);
    const FT_Face* bold = font.GetFaceCache().Find(FontFaceKey{EngineString("Orvex Test Sans"), 1});
    // One bold file fills two entries, style 1 and style 0, so a plain request finds a face in the
    // cache as well.
    const FT_Face* plain = font.GetFaceCache().Find(FontFaceKey{EngineString("Orvex Test Sans"), 0});
    ASSERT_NE(nullptr, bold);
    ASSERT_NE(nullptr, plain);
    // Find returns a pointer to the stored face, so a present entry could still hold null; both
    // levels are tested.
    EXPECT_NE(nullptr, *plain);
    EXPECT_EQ(2u, font.GetFaceCache().GetSize());
    ASSERT_EQ(1u, font.GetFontNames().size());
    EXPECT_EQ(EngineString("Orvex Test Sans"), font.GetFontNames()[0]);
}

TEST_F(FontTest, AscentAndLineSpacingComeFromTheFirstFaceUnlessStored)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16, {"Other"});
    ASSERT_EQ(2u, font.GetFontNames().size());
    EXPECT_EQ(EngineString("Orvex Test Sans"), font.GetFontNames()[0]);
    // At size 16 the file's ascent is 0.8 and its line spacing 1.0 of the size.
    EXPECT_FLOAT_EQ(12.8f, font.GetAscent());
    EXPECT_FLOAT_EQ(16.0f, font.GetLineSpacing());

    Font& stored = MakeFont();
    stored.SetConvertCase(Font::kDynamicConvertCase);
    stored.SetFontSize(16);
    // Set before AwakeAfterLoad, with values the file would not give (12.8 and 16), so that an
    // overwrite would show.
    stored.SetAscent(3.0f);
    stored.SetLineSpacing(5.0f);
    stored.GetFontNames().emplace_back("Orvex Test Sans");
    const std::vector<char> bytes = ReadFontFile(TestFontPath("OrvexTestSans.ttf"));
    stored.GetFontData().assign(bytes.begin(), bytes.end());
    stored.SetTexture(PPtr<Texture>(&MakeTexture()));
    stored.AwakeAfterLoad(0);
    EXPECT_FLOAT_EQ(3.0f, stored.GetAscent());
    EXPECT_FLOAT_EQ(5.0f, stored.GetLineSpacing());
}

TEST_F(FontTest, GarbageDataAndMissingNamesAreReported)
{
    Font& font = MakeFont();
    font.SetConvertCase(Font::kDynamicConvertCase);
    font.SetFontSize(16);
    font.GetFontData().resize_initialized(64);
    std::memset(font.GetFontData().data(), 'x', 64);
    font.SetTexture(PPtr<Texture>(&MakeTexture()));
    LogCapture capture;
    capture.Expect("Font does not contain font names!");
    capture.Expect("Failed to load font from memory");
    font.AwakeAfterLoad(0);
    ASSERT_EQ(1u, font.GetFontNames().size());
    EXPECT_EQ(EngineString("Arial"), font.GetFontNames()[0]);
    // No face of its own; "Arial" is not on the device either.
    EXPECT_EQ(nullptr, font.GetFaceCache().Find(FontFaceKey{EngineString("Arial"), 0}));
}

TEST_F(FontTest, ARefusedMemoryRecordStopsFreeTypeFromStarting)
{
    // The fixture's engine is running, so it is stopped first and can start again with the
    // refusing allocator.
    FontEngineCleanup();
    {
        LogCapture capture;
        capture.Expect("FT_Init_FreeType: cannot allocate memory manager");
        capture.Expect("Could not initialize FreeType");
        FontEngineInitWithRecordAllocator(&RefuseRecord);
        EXPECT_EQ(nullptr, GetFreeTypeLibrary());
        // Making a font without the library still works; it just ends with no face, and rendering
        // returns false.
        Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
        EXPECT_TRUE(font.GetFaceCache().IsEmpty());
        RasterizedGlyph glyph;
        EXPECT_FALSE(font.RenderGlyph('A', 0, 1.0f, 0, glyph));
    }
    // The engine is shared by the whole process, so it is started normally again for the tests
    // that follow.
    FontEngineCleanup();
    FontEngineInit();
    EXPECT_NE(nullptr, GetFreeTypeLibrary());
}

TEST_F(FontTest, TheFallbackNamesEndWithThePlatformsAndLastResort)
{
    const std::vector<EngineString>& names = GetOSFallbackFontNames();
    // Six built-in names, then the platform's, then one last resort. So index 6 is the platform's
    // first name and index 20 is entry 14 of its list.
    ASSERT_EQ(6u + GetPlatformFallbackFontNames().size() + 1u, names.size());
    EXPECT_EQ(EngineString("Arial"), names[0]);
    EXPECT_EQ(EngineString("MS Gothic"), names[5]);
    EXPECT_EQ(EngineString("Hiragino Kaku Gothic ProN"), names[6]);
    EXPECT_EQ(EngineString(".LastResort"), names[20]);
    EXPECT_EQ(EngineString("LastResort"), names.back());
}

TEST_F(FontTest, ThePlatformMatchIsTheRequestedFamilyOrNothing)
{
    // Case and blanks do not count in the match: "orvex testsans" finds "Orvex Test Sans", and the
    // record gives the family's own spelling.
    const PlatformFontFile bold = FindSystemFont("orvex testsans", true, false);
    EXPECT_EQ("Orvex Test Sans", bold.familyName);
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(bold.italic);
    EXPECT_NE(std::string::npos, bold.filePath.find("OrvexTestSans-Bold.ttf"));
    // The sorted list always holds something; a request of another family gets the empty record.
    const PlatformFontFile other = FindSystemFont("Hiragino Kaku Gothic ProN", false, false);
    EXPECT_TRUE(other.filePath.empty());
    EXPECT_TRUE(other.familyName.empty());
}
