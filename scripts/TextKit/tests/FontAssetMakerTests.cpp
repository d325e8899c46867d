// The distance-field font asset the build writes for DejaVu Sans, read back
// through the persistent manager: its records and tables, the placement of
// a glyph against the face's cap height, and the field in its atlas.

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Tools/FontAssetMaker/DistanceFieldFont.h"
#include "Tools/FontAssetMaker/FontAssetFile.h"
#include "scripts/TextKit/TextKitFontAsset.h"
#include "scripts/TextKit/TextKitStyles.h"
#include "scripts/TextKit/TextKitUtilities.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace
{
using text_kit::TextKitFontAsset;
using text_kit::TextKitGlyph;
using zembla::Ref;
namespace maker = font_asset_maker;

// DejaVu Sans: 2048 units per em, capitals 1493 units high, A/V kerned by -131 units.
constexpr float kUnitsPerEm = 2048.0f;
// At kPixelSize this is 1493 * 48 / 2048, about 34.99 pixels.
constexpr float kCapHeightUnits = 1493.0f;
constexpr float kAVKerningUnits = -131.0f;
constexpr float kPixelSize = 48.0f;
// Pixels the distance field reaches past a glyph's box on each side. The face info must carry the
// same number as its padding.
constexpr int kSpread = 8;

// Each test works on the asset file as the persistent manager loads it, not on the maker's output
// in memory. SetUp stands up the device and the managers and loads the file; TearDown takes down
// what the load created.
class FontAssetMakerTest : public ::testing::Test
{
protected:
    // The order matters. The recording device is current before any object loads, and the live
    // instance IDs are noted before the file's objects exist, so TearDown can tell the two apart.
    // A failed ASSERT here skips the test body but TearDown still runs, so m_Asset and m_Atlas may
    // be null there.
    void SetUp() override
    {
        // With no device current, null is remembered and put back as it was.
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
        SetGfxDevice(m_Device.get());
        GetInstanceIDMap()->ForEach([this](int32_t instanceID, ::Object*)
                                    { m_LiveBefore.insert(instanceID); });
        CreateFileSystem();
        CreateAsyncReadManager();
        CreatePersistentManager();
        ASSERT_EQ(0, GetPersistentManager().LoadFileCompletely(ORVEX_TEXT_KIT_FONT_ASSET));
        auto* behaviour = dynamic_cast<MonoBehaviour*>(Loaded(maker::kFontAssetPathID));
        ASSERT_NE(nullptr, behaviour);
        // The persistent manager knows the native behaviour; the fields the tests read belong to
        // the managed object behind it.
        m_Asset = Ref<TextKitFontAsset>::FromObject(ToManagedObject(behaviour->GetInstance()));
        ASSERT_NE(nullptr, m_Asset);
        m_Atlas = dynamic_cast<Texture2D*>(Loaded(maker::kFontAtlasPathID));
        ASSERT_NE(nullptr, m_Atlas);
    }

    // Works backwards through SetUp: the managed reference goes first, then the loaded objects,
    // then the managers, and last the device.
    void TearDown() override
    {
        m_Asset = nullptr;
        // The IDs are gathered first and destroyed afterwards, so that the map is not changed
        // while ForEach is walking it.
        std::vector<int32_t> created;
        GetInstanceIDMap()->ForEach(
            [&](int32_t instanceID, ::Object*)
            {
                if (m_LiveBefore.count(instanceID) == 0)
                    created.push_back(instanceID);
            });
        for (int32_t instanceID : created)
        {
            // Each ID is looked up again because destroying one object may already have taken
            // another with it.
            if (::Object* object = GetInstanceIDMap()->Find(instanceID))
                DestroyObjectImmediate(object, kDestroyObjectForced);
        }
        DestroyPersistentManager();
        ClearCurrentDirectory();
        DestroyFileSystem();
        // The recording device must stop being the current one before the fixture's own
        // destruction frees it.
        SetGfxDevice(m_PreviousDevice);
    }

    // Goes from path ID to instance ID to object. It only finds what LoadFileCompletely has
    // already brought in, so it is of use after that call in SetUp.
    static ::Object* Loaded(int64_t pathID)
    {
        return GetInstanceIDMap()->Find(
            GetPersistentManager().InstanceIDFromPathAndLocalID(ORVEX_TEXT_KIT_FONT_ASSET, pathID));
    }

    // A missing code records a failure but does not stop the test, since an ASSERT cannot be used
    // in a function that returns a value. The reference starts out null, so callers assert on it
    // where they go on to read several fields.
    Ref<TextKitGlyph> Glyph(int32_t code) const
    {
        Ref<TextKitGlyph> glyph;
        EXPECT_TRUE(m_Asset->get_glyphLookup()->TryGetValue(code, &glyph)) << code;
        return glyph;
    }

    // The atlas value at (x, y), y down from the atlas's top row.
    int AtlasValue(int x, int y) const
    {
        ColorRGBA32 pixel(0, 0, 0, 0);
        // Texture rows count up from the bottom while glyph records count down from the top, so y
        // is flipped: in an atlas 256 rows high, y 0 reads row 255 and y 255 reads row 0. The
        // field is in the alpha channel, as the format is Alpha8.
        EXPECT_TRUE(m_Atlas->GetPixels32Block(x, m_Atlas->GetDataHeight() - 1 - y, 1, 1, 0, &pixel, 0));
        return pixel.a;
    }

    GfxDevice* m_PreviousDevice = nullptr;
    std::unique_ptr<RecordingGfxDevice> m_Device;
    // Instance IDs that existed before the file was loaded; TearDown leaves these objects alone.
    std::set<int32_t> m_LiveBefore;
    Ref<TextKitFontAsset> m_Asset;
    // Not owned: the atlas is one of the loaded objects that TearDown destroys.
    Texture2D* m_Atlas = nullptr;
};

TEST_F(FontAssetMakerTest, TheAssetReadsBackAndBuildsItsTables)
{
    auto* material = dynamic_cast<::Material*>(Loaded(maker::kFontMaterialPathID));
    ASSERT_NE(nullptr, material);
    ASSERT_NE(nullptr, m_Asset->m_atlas);
    ASSERT_NE(nullptr, m_Asset->m_material);
    // Comparing native pointers shows that the asset's references resolved to the very objects
    // loaded from this file, not to equal copies.
    EXPECT_EQ(m_Atlas, ScriptingObjectGetCachedPtr(FromManagedObject(m_Asset->m_atlas.Get())));
    EXPECT_EQ(material, ScriptingObjectGetCachedPtr(FromManagedObject(m_Asset->m_material.Get())));
    FastPropertyName mainTexture;
    mainTexture.index = FastPropertyName::LookupOrRegister("_MainTex");
    // The material's saved texture is held by instance ID, so the IDs are compared here.
    EXPECT_EQ(m_Atlas->GetInstanceID(),
              material->GetSavedProperties().m_TexEnvs[mainTexture].m_Texture.GetInstanceID());
    EXPECT_EQ(kTexFormatAlpha8, m_Atlas->GetTextureFormat());

    Ref<text_kit::TextKitFaceInfo> face = m_Asset->get_faceInfo();
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(kPixelSize, face->pointSize);
    EXPECT_EQ(static_cast<float>(kSpread), face->padding);
    EXPECT_EQ(static_cast<float>(m_Atlas->GetDataWidth()), face->atlasWidth);
    EXPECT_EQ(static_cast<float>(m_Atlas->GetDataHeight()), face->atlasHeight);
    EXPECT_GT(face->ascender, 0.0f);
    EXPECT_LT(face->descender, 0.0f);
    // One glyph record per character: the list, the face's count and the character set must agree.
    EXPECT_EQ(m_Asset->m_glyphList->get_Count(), face->characterCount);
    EXPECT_EQ(face->characterCount, m_Asset->m_characterSet->Length());

    // The engine enabled the asset as it loaded: its tables are built.
    m_Asset->BuildLookupTables();
    for (uint32_t code : maker::DefaultCharacterCodes())
        EXPECT_TRUE(m_Asset->ContainsCode(static_cast<int32_t>(code))) << code;
    // A tab is ten spaces in this asset, so its width is ten times the advance of a space.
    EXPECT_FLOAT_EQ(10.0f * Glyph(' ')->xAdvance, face->tabWidth);
    EXPECT_EQ(static_cast<int32_t>(
                  text_kit::TextKitUtilities::HashText(zembla::String::FromUtf8("DejaVuSans SDF"))),
              m_Asset->fontNameHash);

    Ref<text_kit::TextKitKerningPair> pair;
    ASSERT_TRUE(
        m_Asset->get_kerningLookup()->TryGetValue(text_kit::TextKitKerningPairKey::KeyOf('A', 'V'), &pair));
    // -131 * 48 / 2048 is -3.0703 pixels. The pair is keyed by A on the left and V on the right.
    EXPECT_NEAR(kAVKerningUnits * kPixelSize / kUnitsPerEm, pair->xOffset, 1e-4f);
}

TEST_F(FontAssetMakerTest, TheFileHoldsTheKitSettingsNamingTheFontAndAnEmptyStyleSheet)
{
    auto* settingsBehaviour = dynamic_cast<MonoBehaviour*>(Loaded(maker::kKitSettingsPathID));
    auto* sheetBehaviour = dynamic_cast<MonoBehaviour*>(Loaded(maker::kStyleSheetPathID));
    ASSERT_NE(nullptr, settingsBehaviour);
    ASSERT_NE(nullptr, sheetBehaviour);
    EXPECT_STREQ("DejaVuSans SDF Settings", settingsBehaviour->GetName());
    EXPECT_STREQ("DejaVuSans SDF Style Sheet", sheetBehaviour->GetName());
    auto settings =
        Ref<text_kit::TextKitSettings>::FromObject(ToManagedObject(settingsBehaviour->GetInstance()));
    auto sheet = Ref<text_kit::TextKitStyleSheet>::FromObject(ToManagedObject(sheetBehaviour->GetInstance()));
    ASSERT_NE(nullptr, settings);
    ASSERT_NE(nullptr, sheet);
    // The settings must name the same managed instances that the behaviours in the file carry.
    EXPECT_EQ(m_Asset.Get(), settings->m_defaultTypeface.Get());
    EXPECT_EQ(sheet.Get(), settings->m_defaultStyles.Get());
    EXPECT_EQ(nullptr, settings->m_defaultSpriteSet);
    EXPECT_FALSE(settings->m_wrapWords || settings->m_useKerning || settings->m_addExtraPadding ||
                 settings->m_silenceWarnings);
    // The list itself must exist; an empty sheet is a list of no styles, not a null one.
    ASSERT_NE(nullptr, sheet->get_styles());
    EXPECT_EQ(0, sheet->get_styles()->get_Count());
}

TEST_F(FontAssetMakerTest, TheTopOfHSitsAtTheCapHeight)
{
    Ref<TextKitGlyph> h = Glyph('H');
    ASSERT_NE(nullptr, h);
    // 1493 * 48 / 2048 gives about 34.99 pixels; half a pixel is allowed for the outline's
    // placement in the box.
    const float capHeight = kCapHeightUnits * kPixelSize / kUnitsPerEm;
    // yOffset measures from the baseline up to the top of the box, so taking the height away gives
    // the bottom edge.
    EXPECT_NEAR(capHeight, h->yOffset, 0.5f);
    // Its foot stands on the baseline.
    EXPECT_NEAR(0.0f, h->yOffset - h->height, 0.5f);
}

// A field value of 128 marks the outline itself: ink reads higher, ground reads lower. One point
// known to be ink and four known to be outside are sampled for each glyph.
TEST_F(FontAssetMakerTest, TheAtlasIsInsideAboveTheOutlineAndOutsideBelowIt)
{
    struct Case
    {
        char32_t code;
        // A point of the ink, as fractions of the glyph's box.
        float u;
        float v;
    };
    // Solid strokes: the middle of I, l and the full stop, the left stem of H.
    const Case cases[] = {{U'I', 0.5f, 0.5f}, {U'l', 0.5f, 0.5f}, {U'.', 0.5f, 0.5f}, {U'H', 0.1f, 0.25f}};
    for (const Case& c : cases)
    {
        Ref<TextKitGlyph> glyph = Glyph(static_cast<int32_t>(c.code));
        ASSERT_NE(nullptr, glyph);
        // The cast drops the fraction. For a box at x 100 that is 21 wide, u 0.1 gives 102.1 and
        // so column 102, inside the left stem of H; v 0.25 keeps that point clear of the crossbar.
        const int x = static_cast<int>(glyph->x + c.u * glyph->width);
        const int y = static_cast<int>(glyph->y + c.v * glyph->height);
        EXPECT_GT(AtlasValue(x, y), 128) << static_cast<char>(c.code);
        // The corners of the glyph's cell (its box grown by the spread) lie outside.
        const int left = static_cast<int>(glyph->x) - kSpread;
        const int top = static_cast<int>(glyph->y) - kSpread;
        // The last column inside the cell, hence the -1. A box at x 20, 10 wide, has a cell from
        // column 12 to column 37, which is 26 columns: the 10 of the box and 8 on either side.
        const int right = static_cast<int>(glyph->x + glyph->width) + kSpread - 1;
        const int bottom = static_cast<int>(glyph->y + glyph->height) + kSpread - 1;
        for (auto [cx, cy] :
             {std::pair{left, top}, std::pair{right, top}, std::pair{left, bottom}, std::pair{right, bottom}})
            EXPECT_LT(AtlasValue(cx, cy), 128) << static_cast<char>(c.code) << " at " << cx << ", " << cy;
    }
}
} // namespace
