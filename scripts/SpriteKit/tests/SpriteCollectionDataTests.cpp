// Sprite collections on a script world: the effective data of platform
// variants, Init's live materials and decoded pages, the name index, material
// slots and the release of what the collection made.

#include "Runtime/Mono/Scripts/TextAsset.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"
#include "scripts/SpriteKit/tests/KitTestResources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::Material;
using OrvexEngine::Texture2D;
using OrvexEngine::testing::RaisedException;
using sprite_kit::ArrayRef;
using sprite_kit::zorpKitSystem;
using sprite_kit::zorpSpriteCollectionData;
using sprite_kit::zorpSpriteEntry;
using sprite_kit_test::NativeOf;
using zembla::Array;
using zembla::Ref;
using zembla::String;

// The smallest shader the tests need. Its _MainTex property gives the materials a main texture,
// which the PNG test sets and reads back.
const char* const kPlainShader = R"(Shader "Kit Collection Test" {
    Properties { _MainTex ("Atlas", 2D) = "white" {} }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

Ref<String> Text(const char* text)
{
    return String::FromUtf8(text);
}

// A managed reference can outlive the engine object behind it, so a null check would not notice a
// destroyed object. The conversion asks whether the object still exists.
bool IsLive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Implicit(object);
}

// Sets up a recording graphics device, a table of kit resources and a script world, and keeps a
// list of what the helpers create outside the world so that TearDown can destroy it.
class SpriteCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Null when no device was installed before; TearDown puts back exactly this value.
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
        // Installed before the table and the world, so that whatever they create already finds a
        // device.
        SetGfxDevice(m_Device.get());
        m_Table = std::make_unique<sprite_kit_test::KitResources>();
        m_World = std::make_unique<script_world::ScriptWorld>();
    }
    // The world goes first, so that collections are destroyed while the materials and textures
    // they refer to still exist. The device goes last, because destroying textures and materials
    // may still need it.
    void TearDown() override
    {
        m_World.reset();
        // Runs backwards so that a material goes before the shader it uses, which NewMaterial
        // lists first. The live check is needed because a test may already have destroyed an
        // object, as the collection built at runtime does with its material.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (IsLive(it->Get()))
                OrvexEngine::Object::DestroyImmediate(it->Get());
        m_Made.clear();
        for (::Object* native : m_Native)
            DestroyObjectImmediate(native, 0);
        m_Table.reset();
        // The fixture still owns the recording device here; it is freed with the fixture, once the
        // global pointer no longer refers to it.
        SetGfxDevice(m_PreviousDevice);
    }

    // Builds a collection whose entries follow the order of the names, so the list position is the
    // sprite id. Without names the entry array is empty but not null. Materials are left for the
    // test to fill in.
    zorpSpriteCollectionData* NewCollection(const char* name,
                                            std::initializer_list<const char*> spriteNames = {})
    {
        zorpSpriteCollectionData* data =
            m_World->AddScript<zorpSpriteCollectionData>(m_World->NewObject(name));
        data->entries = Array<Ref<zorpSpriteEntry>>::New(static_cast<int32_t>(spriteNames.size()));
        int32_t i = 0;
        for (const char* spriteName : spriteNames)
        {
            Ref<zorpSpriteEntry> entry = zembla::New<zorpSpriteEntry>();
            entry->spriteName = Text(spriteName);
            (*data->entries)[i++] = entry;
        }
        return data;
    }
    Ref<Material> NewMaterial(const char* name)
    {
        // Each call compiles a shader of its own, so destroying one material and its shader cannot
        // affect another.
        Ref<Material> material = zembla::New<Material>(Text(kPlainShader).Get());
        material->set_name(Text(name).Get());
        m_Made.push_back(Ref<OrvexEngine::Object>(material->get_shader().Get()));
        m_Made.push_back(Ref<OrvexEngine::Object>(material.Get()));
        return material;
    }
    Ref<Texture2D> NewTexture(int32_t width, int32_t height)
    {
        Ref<Texture2D> texture = zembla::New<Texture2D>(width, height);
        m_Made.push_back(Ref<OrvexEngine::Object>(texture.Get()));
        return texture;
    }
    // A text asset holding a PNG image of the size.
    Ref<OrvexEngine::TextAsset> PngPage(int32_t width, int32_t height)
    {
        // Encodes a real texture, so the collection under test has genuine image data to decode
        // and the page's size can be checked afterwards.
        Ref<Array<uint8_t>> png = NewTexture(width, height)->EncodeToPNG();
        auto* native = static_cast<::TextAsset*>(
            AllocateInstanceID(ProduceObjectOfClass<::TextAsset>(kMemBaseObject, kCreationModeRegister)));
        // The length is passed explicitly because PNG data contains zero bytes, at which a plain C
        // string would end.
        native->SetScriptText(
            EngineString(reinterpret_cast<const char*>(png->Data()), static_cast<size_t>(png->Length())));
        // The text asset is created directly as an engine object and is not in m_Made, so it needs
        // this second list to be destroyed.
        m_Native.push_back(native);
        return Ref<OrvexEngine::TextAsset>::FromObject(ToManagedObject(ScriptingWrapperFor(native)));
    }
    // Null elements are allowed and kept in place; the slot tests use them as gaps in the material
    // list.
    static ArrayRef<Ref<Material>> Materials(std::initializer_list<Ref<Material>> list)
    {
        ArrayRef<Ref<Material>> array = Array<Ref<Material>>::New(static_cast<int32_t>(list.size()));
        int32_t i = 0;
        for (const Ref<Material>& material : list)
            (*array)[i++] = material;
        return array;
    }
    // The collection listed by key as the variant of one platform.
    void ListVariant(const char* resourceName, zorpSpriteCollectionData* variant)
    {
        m_Table->Holder(resourceName, variant);
    }

    std::unique_ptr<RecordingGfxDevice> m_Device;
    // Not owned, only remembered for TearDown.
    GfxDevice* m_PreviousDevice = nullptr;
    std::unique_ptr<sprite_kit_test::KitResources> m_Table;
    std::unique_ptr<script_world::ScriptWorld> m_World;
    // In order of creation, which TearDown relies on when it walks the list backwards.
    std::vector<Ref<OrvexEngine::Object>> m_Made;
    std::vector<::Object*> m_Native;
};

TEST_F(SpriteCollectionTest, WithoutVariantsTheCollectionIsItsOwnDataAndIsPreparedOnce)
{
    zorpSpriteCollectionData* data = NewCollection("Atlas", {"a"});
    Ref<Material> material = NewMaterial("atlas");
    data->materials = Materials({material});
    (*data->entries)[0]->atlasMaterial = material;

    EXPECT_EQ(data->Effective().Get(), data);
    // Kept to compare the array object itself later: a second preparation would put a new array in
    // its place.
    Ref<Array<Ref<Material>>> live = data->liveMaterials;
    ASSERT_FALSE(live.IsNull());
    EXPECT_EQ((*live)[0], material) << "stored materials are used as they are";
    EXPECT_EQ((*data->entries)[0]->liveMaterial, material);

    (*data->entries)[0]->liveMaterial = nullptr;
    // The entry's live material was cleared just before as a marker. Had Effective prepared the
    // data again, the marker would have been filled in.
    EXPECT_EQ(data->Effective().Get(), data);
    EXPECT_EQ(data->liveMaterials, live) << "a second Effective repeats no work";
    EXPECT_TRUE((*data->entries)[0]->liveMaterial.IsNull());

    // Without entries or materials, Init leaves empty arrays.
    zorpSpriteCollectionData* empty =
        m_World->AddScript<zorpSpriteCollectionData>(m_World->NewObject("Empty"));
    // This query comes first because it prepares the collection as a side effect. The next line
    // follows liveMaterials, which nothing else in this part has created.
    EXPECT_EQ(empty->get_SpriteCount(), 0);
    EXPECT_EQ(empty->liveMaterials->Length(), 0);
    EXPECT_EQ(empty->get_FirstValidSpriteId(), -1);
    EXPECT_TRUE(empty->get_FirstValidEntry().IsNull());
}

// A variant is found in steps: the platform name gives an index, the index a resource key, the
// settings turn the key into a resource name, and the table holds the collection under that name.
// For "2x" this is index 1, "high key", "atlas high" and then the high collection.
TEST_F(SpriteCollectionTest, PlatformVariantsResolveByNameAndFallBackToTheFirst)
{
    zorpSpriteCollectionData* low = NewCollection("Low", {"low"});
    zorpSpriteCollectionData* high = NewCollection("High", {"high"});
    ListVariant("atlas low", low);
    ListVariant("atlas high", high);
    m_Table->Settings({{"low key", "atlas low"}, {"high key", "atlas high"}});

    struct Case
    {
        const char* platform;
        const char* secondKey; // the resource key of the "2x" variant
        zorpSpriteCollectionData* expected;
    };
    const Case cases[] = {
        {"2x", "high key", high}, // a matching name takes its key
        {"4x", "high key", low},  // no match: the first variant
        {"2x", "", low},          // a match with an empty key: the first variant
    };
    for (const Case& c : cases)
    {
        zorpSpriteCollectionData* standIn = NewCollection("Stand-in");
        standIn->hasPlatformVariants = true;
        standIn->platformNames = Array<Ref<String>>::New(2);
        (*standIn->platformNames)[0] = Text("1x");
        (*standIn->platformNames)[1] = Text("2x");
        standIn->platformResourceKeys = Array<Ref<String>>::New(2);
        (*standIn->platformResourceKeys)[0] = Text("low key");
        (*standIn->platformResourceKeys)[1] = Text(c.secondKey);
        // Set before Effective is called, since the platform is read when the variant is chosen.
        zorpKitSystem::set_CurrentPlatform(Text(c.platform));

        EXPECT_EQ(standIn->Effective().Get(), c.expected) << c.platform << " / " << c.secondKey;
        EXPECT_FALSE(c.expected->liveMaterials.IsNull()) << "the variant is prepared";
        EXPECT_TRUE(standIn->liveMaterials.IsNull()) << "the stand-in itself is not";
        EXPECT_EQ(standIn->IndexOfSpriteName(Text(c.expected == high ? "high" : "low"), -1), 0);
        EXPECT_EQ(standIn->get_SpriteCount(), 1);

        standIn->ReleasePlatformData();
        EXPECT_TRUE(standIn->effectiveData.IsNull());
    }
}

// Two ways to fail: no key to fall back on, and a key that leads to no resource. Neither is caught
// or logged by Effective; the caller gets the exception.
TEST_F(SpriteCollectionTest, VariantsThatCannotLoadRaiseTheRuntimesErrors)
{
    m_Table->Settings({});
    zorpSpriteCollectionData* standIn = NewCollection("Stand-in");
    standIn->hasPlatformVariants = true;
    standIn->platformNames = Array<Ref<String>>::New(0);
    standIn->platformResourceKeys = Array<Ref<String>>::New(0);
    // No platform name matches, so the first variant is taken, and reading key 0 of an empty array
    // raises.
    EXPECT_EQ(RaisedException([&] { standIn->Effective(); }).first, "System.IndexOutOfRangeException");

    standIn->platformResourceKeys = Array<Ref<String>>::New(1);
    (*standIn->platformResourceKeys)[0] = Text("missing");
    // There is a first key now, but the settings do not list it, so no collection comes back and
    // the null reference follows. The name array is still empty, which is no obstacle to the
    // fallback.
    EXPECT_EQ(RaisedException([&] { standIn->Effective(); }).first, "System.NullReferenceException");
    EXPECT_TRUE(standIn->effectiveData.IsNull());
}

TEST_F(SpriteCollectionTest, NameLookupsGiveTheDefaultForUnknownNamesAndKeepTheFirstOfEqualNames)
{
    zorpSpriteCollectionData* data = NewCollection("Atlas", {"star", "", "moon", "star"});
    EXPECT_EQ(data->IndexOfSpriteName(Text("moon")), 2);
    EXPECT_EQ(data->IndexOfSpriteName(Text("star")), 0);
    EXPECT_EQ(data->IndexOfSpriteName(Text("")), 1) << "unnamed entries are indexed too";
    // Without a second argument an unknown name gives 0, the same answer as for "star". Callers
    // who must notice a miss have to pass a default such as -1, as the checks below do.
    EXPECT_EQ(data->IndexOfSpriteName(Text("comet")), 0);
    EXPECT_EQ(data->IndexOfSpriteName(Text("comet"), 7), 7);
    EXPECT_EQ(data->IndexOfSpriteName(Text("Moon"), -1), -1) << "ordinal names";
    // The look-up that returns an entry has no such ambiguity: it gives null for an unknown name.
    EXPECT_TRUE(data->GetEntryByName(Text("comet")).IsNull());
    EXPECT_EQ(data->GetEntryByName(Text("moon")), (*data->entries)[2]);

    struct Case
    {
        int32_t id;
        bool valid;
    };
    // Being in range is not enough to be valid: -1 and 4 lie outside the four entries, but 1 lies
    // inside and is refused as well.
    for (const Case& c : {Case{-1, false}, Case{0, true}, Case{1, false}, Case{3, true}, Case{4, false}})
        EXPECT_EQ(data->IsValidSpriteId(c.id), c.valid) << c.id;
    EXPECT_EQ(data->get_SpriteCount(), 4);
    EXPECT_EQ(data->get_FirstValidSpriteId(), 0);

    // The index is built once: renaming changes nothing until new data is used.
    (*data->entries)[2]->spriteName = Text("sun");
    // The old name still finds entry 2 and the new one finds nothing, so code that renames entries
    // cannot count on look-ups until the index is built again.
    EXPECT_EQ(data->IndexOfSpriteName(Text("moon"), -1), 2);
    EXPECT_EQ(data->IndexOfSpriteName(Text("sun"), -1), -1);
}

// The index covers all entries before any look-up is answered, so one null name makes even the
// search for "a", which stands before it, fail.
TEST_F(SpriteCollectionTest, AnUnnamedEntryStopsTheIndexUntilItIsNamed)
{
    zorpSpriteCollectionData* data = NewCollection("Atlas", {"a", "b"});
    (*data->entries)[1]->spriteName = nullptr;
    EXPECT_EQ(RaisedException([&] { data->IndexOfSpriteName(Text("a")); }).first,
              "System.ArgumentNullException");
    // The second look-up raises as well, which shows that the failed attempt did not leave a
    // partly filled index to be used in its place.
    EXPECT_EQ(RaisedException([&] { data->GetEntryByName(Text("a")); }).first,
              "System.ArgumentNullException");
    EXPECT_FALSE(data->IsValidSpriteId(1));
    (*data->entries)[1]->spriteName = Text("b");
    EXPECT_EQ(data->IndexOfSpriteName(Text("b"), -1), 1);
}

// Collections with PNG textures work on clones, so that putting a decoded page on a material does
// not change the stored one. The stored materials share an 8 by 8 texture, a size neither page
// has.
TEST_F(SpriteCollectionTest, PngCollectionsCloneTheirMaterialsAndShowTheirPages)
{
    Ref<Texture2D> own = NewTexture(8, 8);
    Ref<Material> first = NewMaterial("first");
    Ref<Material> second = NewMaterial("second");
    first->set_mainTexture(Ref<OrvexEngine::Texture>(own.Get()));
    second->set_mainTexture(Ref<OrvexEngine::Texture>(own.Get()));

    // No pages: the clones keep their own textures.
    {
        zorpSpriteCollectionData* data = NewCollection("No pages", {"a", "b"});
        data->usesPngTextures = true;
        data->materials = Materials({first, second});
        (*data->entries)[1]->materialSlot = 1;
        data->Effective();
        Ref<Material> clone = (*data->liveMaterials)[1];
        ASSERT_FALSE(clone.IsNull());
        // A different object than the stored material, in contrast to collections without PNG
        // textures, which use the stored ones directly.
        EXPECT_NE(clone, second);
        EXPECT_EQ(static_cast<int32_t>(clone->get_hideFlags()), 52);
        EXPECT_EQ(clone->get_mainTexture(), Ref<OrvexEngine::Texture>(own.Get()));
        // An entry takes its live material by slot: the first entry keeps the initial slot 0 and
        // the second was given slot 1.
        EXPECT_EQ((*data->entries)[0]->liveMaterial, (*data->liveMaterials)[0]);
        EXPECT_EQ((*data->entries)[1]->liveMaterial, clone);
        // An empty array rather than null, so the length can be read without a check.
        EXPECT_EQ(data->liveTextures->Length(), 0);
    }

    // Two pages; without a page table every material shows page 0, with one
    // each shows its own.
    for (bool pageTable : {false, true})
    {
        zorpSpriteCollectionData* data = NewCollection("Pages", {"a"});
        data->usesPngTextures = true;
        data->materials = Materials({first, second});
        data->pngTextures = Array<Ref<OrvexEngine::TextAsset>>::New(2);
        (*data->pngTextures)[0] = PngPage(16, 8);
        (*data->pngTextures)[1] = PngPage(2, 2);
        data->textureFilter = OrvexEngine::FilterMode::Point;
        if (pageTable)
        {
            // The table is read per material and holds page numbers: material 0 shows page 1 and
            // material 1 shows page 0. The order is swapped on purpose, as a table of 0 and 1
            // could not be told from using the material's own index.
            data->materialTexturePage = Array<int32_t>::New(2);
            (*data->materialTexturePage)[0] = 1;
            (*data->materialTexturePage)[1] = 0;
        }
        data->Effective();
        ASSERT_EQ(data->liveTextures->Length(), 2);
        Ref<Texture2D> page0 = (*data->liveTextures)[0];
        EXPECT_EQ(page0->get_width(), 16);
        EXPECT_EQ(page0->get_height(), 8);
        EXPECT_EQ(static_cast<int32_t>(page0->get_hideFlags()), 52);
        const Ref<OrvexEngine::Texture> shown0 = (*data->liveMaterials)[0]->get_mainTexture();
        const Ref<OrvexEngine::Texture> shown1 = (*data->liveMaterials)[1]->get_mainTexture();
        EXPECT_EQ(shown0.Get(), (*data->liveTextures)[pageTable ? 1 : 0].Get()) << pageTable;
        // Page 0 in both rounds: without the table because every material gets it, with the table
        // because of its second element.
        EXPECT_EQ(shown1.Get(), page0.Get()) << pageTable;
        EXPECT_EQ(first->get_mainTexture(), Ref<OrvexEngine::Texture>(own.Get()))
            << "the stored material is untouched";

        // Destroying the collection destroys its clones and pages.
        Ref<Material> clone = (*data->liveMaterials)[0];
        // The local references keep the managed side of the clone and the page, so their state can
        // still be asked for after the collection is gone. The stored material must survive, since
        // the next round uses it again.
        OrvexEngine::Object::DestroyImmediate(data);
        EXPECT_FALSE(IsLive(clone.Get()));
        EXPECT_FALSE(IsLive(page0.Get()));
        EXPECT_TRUE(IsLive(first.Get()));
    }
}

// Bad slots and page numbers are not clamped or skipped; preparing the collection stops with the
// exception.
TEST_F(SpriteCollectionTest, DataErrorsRaiseTheIndexError)
{
    Ref<Material> material = NewMaterial("only");
    // Slots index the live materials only where Init copies them (decoded
    // pages); stored materials are used by reference.
    struct Case
    {
        const char* what;
        int32_t slot;
        std::vector<int32_t> pages; // two materials over one decoded page
    };
    // There are two materials and one page, so slots 0 and 1 and page 0 are the valid values. In
    // the last row the table has one element, and reading it for the second material is what
    // fails.
    const Case cases[] = {
        {"material slot past the end", 2, {0, 0}},
        {"negative material slot", -1, {0, 0}},
        {"page past the end", 0, {3, 0}},
        {"page table shorter than the materials", 0, {0}},
    };
    for (const Case& c : cases)
    {
        zorpSpriteCollectionData* data = NewCollection("Broken", {"a"});
        (*data->entries)[0]->materialSlot = c.slot;
        data->usesPngTextures = true;
        data->pngTextures = Array<Ref<OrvexEngine::TextAsset>>::New(1);
        (*data->pngTextures)[0] = PngPage(2, 2);
        // The same material twice is enough, as only the number of materials matters to these
        // cases.
        data->materials = Materials({material, material});
        data->materialTexturePage = Array<int32_t>::New(static_cast<int32_t>(c.pages.size()));
        for (size_t i = 0; i < c.pages.size(); ++i)
            (*data->materialTexturePage)[static_cast<int32_t>(i)] = c.pages[i];
        EXPECT_EQ(RaisedException([&] { data->Effective(); }).first, "System.IndexOutOfRangeException")
            << c.what;
    }

    // Without decoded pages a slot is not read.
    zorpSpriteCollectionData* plain = NewCollection("Plain", {"a"});
    (*plain->entries)[0]->materialSlot = 4;
    (*plain->entries)[0]->atlasMaterial = material;
    plain->materials = Materials({material});
    // Slot 4 would be far out of range for one material. The preparation succeeds because the live
    // material is taken from the entry's atlas material instead.
    plain->Effective();
    EXPECT_EQ((*plain->entries)[0]->liveMaterial, material);
}

// Slots are found by searching the material list for each entry's atlas material. The list starts
// with a gap, so the first usable material is at index 1, not 0.
TEST_F(SpriteCollectionTest, MaterialSlotsFollowTheAtlasMaterials)
{
    Ref<Material> a = NewMaterial("a");
    Ref<Material> b = NewMaterial("b");
    Ref<Material> stray = NewMaterial("stray");
    zorpSpriteCollectionData* data = NewCollection("Atlas", {"x", "y", "z"});
    data->materials = Materials({nullptr, a, b});
    (*data->entries)[0]->atlasMaterial = b;
    (*data->entries)[1]->atlasMaterial = stray;
    (*data->entries)[2]->atlasMaterial = nullptr;
    data->ResolveMaterialSlots();
    // The material b stands at index 2 of the list, after the gap and a.
    EXPECT_EQ((*data->entries)[0]->materialSlot, 2);
    EXPECT_EQ((*data->entries)[1]->materialSlot, 1) << "unknown materials take the first one there is";
    // An entry without an atlas material is not matched to the null at index 0; it takes the same
    // fallback as an unknown material.
    EXPECT_EQ((*data->entries)[2]->materialSlot, 1);
    EXPECT_TRUE(data->materialSlotsResolved);

    zorpSpriteCollectionData* bare = NewCollection("Bare", {"x"});
    bare->materials = Materials({nullptr});
    (*bare->entries)[0]->materialSlot = 5;
    {
        LogCapture log;
        log.Expect("no material");
        // With nothing but a gap in the list there is no fallback to take. The method logs, leaves
        // the old slot 5 in place and does not mark the slots as resolved.
        bare->ResolveMaterialSlots();
    }
    EXPECT_EQ((*bare->entries)[0]->materialSlot, 5);
    EXPECT_FALSE(bare->materialSlotsResolved);
}

TEST_F(SpriteCollectionTest, ReleaseForgetsThePreparationAndRuntimeCollectionsDestroyTheirMaterials)
{
    Ref<Material> material = NewMaterial("built");
    zorpSpriteCollectionData* data = NewCollection("Built", {"a"});
    data->materials = Materials({material});
    data->Effective();
    // Holding the first array keeps it alive, so the comparison after the second preparation is
    // between two arrays that both exist.
    Ref<Array<Ref<Material>>> live = data->liveMaterials;
    data->ReleasePlatformData();
    EXPECT_TRUE(data->liveMaterials.IsNull());
    EXPECT_TRUE(data->effectiveData.IsNull());
    data->Effective();
    EXPECT_NE(data->liveMaterials, live) << "the next Effective prepares the data again";

    // The flag changes who owns the stored materials. An ordinary collection leaves them alone
    // when destroyed, as the PNG test shows; one built at runtime takes them with it.
    data->set_builtAtRuntime(true);
    EXPECT_TRUE(data->get_builtAtRuntime());
    OrvexEngine::Object::DestroyImmediate(data);
    EXPECT_FALSE(IsLive(material.Get()));
}

TEST_F(SpriteCollectionTest, EntryRecordsAnswerTheirQueries)
{
    Ref<zorpSpriteEntry> entry = zembla::New<zorpSpriteEntry>();
    EXPECT_FALSE(entry->IsValid());
    entry->trimmedBox = Array<sprite_kit::Vector3>::New(2);
    (*entry->trimmedBox)[0] = sprite_kit::Vector3(1, 2, 0);
    (*entry->trimmedBox)[1] = sprite_kit::Vector3(4, 2, 0);
    // The box holds the centre first and the full size second, while bounds keep half the size: a
    // width of 4 becomes an extent of 2.
    const OrvexEngine::Bounds bounds = entry->GetTrimmedBounds();
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 1.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 2.0f);
    // Only the trimmed box was set. The full box is still null and is followed without a check.
    EXPECT_EQ(RaisedException([&] { entry->GetFullBounds(); }).first, "System.NullReferenceException");

    Ref<sprite_kit::zorpSpriteShape> shape = zembla::New<sprite_kit::zorpSpriteShape>(
        sprite_kit::zorpShapeKind::ValueList, 1.0f, 2.0f, 3.0f, 4.0f);
    // For this kind of shape the four numbers passed in do not become its first point: x is 0, not
    // the 1 given first.
    EXPECT_FLOAT_EQ(shape->get_FirstPoint().x, 0.0f);
    // The value list starts out empty, so asking for its first element raises instead of giving a
    // default.
    EXPECT_EQ(RaisedException([&] { shape->get_FirstValue(); }).first, "System.IndexOutOfRangeException");

    Ref<sprite_kit::zorpAttachPointEntry> point = zembla::New<sprite_kit::zorpAttachPointEntry>();
    point->pointName = Text("muzzle");
    point->offset = sprite_kit::Vector3(1, 0, 0);
    point->angleDegrees = 90.0f;
    Ref<sprite_kit::zorpAttachPointEntry> copy = zembla::New<sprite_kit::zorpAttachPointEntry>();
    EXPECT_FALSE(copy->Matches(point));
    copy->CopyFrom(point);
    EXPECT_TRUE(copy->Matches(point));
    // Name and offset are still equal, so half a degree of difference in the angle is by itself
    // enough to break the match.
    copy->angleDegrees = 90.5f;
    EXPECT_FALSE(copy->Matches(point));
}
} // namespace
