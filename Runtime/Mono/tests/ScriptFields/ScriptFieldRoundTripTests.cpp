/*
 * Checks that script fields survive being written to a stream and read back, in the same layout,
 * with swapped bytes, or through a stored type tree that differs from the current class. Fill
 * loads an Everything object with recognizable values, a ScriptStream carries the bytes, and a
 * newly made object receives them for comparison. Further tests look at the type tree itself and
 * at the remapping of object references. EngineTexture supplies a live engine object, so that a
 * reference read back can resolve to the same managed twin.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Mono/tests/ScriptFields/ScriptFieldTestSupport.h"
#include "Testing/LogCapture.h"

using namespace script_test;

namespace
{
// Needs a running runtime, as the string is allocated on the managed side.
Ref<String> Text(const char* text)
{
    return Ref<String>(zembla_string_new(text));
}

std::string Cpp(const Ref<String>& text)
{
    // The characters are copied into the returned std::string, so the result does not depend on
    // the converted text staying alive.
    return ScriptingStringToCpp(text.Get()).c_str();
}

class NativeTexture : public ::Object
{
public:
    using ::Object::Object;
};

// A live engine object with a managed Texture2D twin.
struct EngineTexture
{
    // Links the pair in both directions: the managed side gets the instance ID and native pointer,
    // the native side gets the managed object. Managed() uses the second link, and a reference
    // that goes through the instance ID needs both objects to be found.
    EngineTexture()
    {
        native =
            AllocateInstanceID(ProduceObjectOfClass<NativeTexture>(kMemBaseObject, kCreationModeRegister));
        Texture2D* managed = NewScript<Texture2D>();
        managed->m_InstanceID = native->GetInstanceID();
        managed->m_CachedPtr = native;
        native->SetCachedScriptingObject(AsScripting(managed));
    }
    // Frees the native half only; the managed twin is left to the garbage collector. A test has to
    // keep this struct alive for as long as it compares references to it.
    ~EngineTexture() { DestroyAndFreeObject(native); }
    Texture2D* Managed() const { return reinterpret_cast<Texture2D*>(native->GetCachedScriptingObject()); }

    ::Object* native;
};

class ScriptFieldRoundTripTests : public ::testing::Test
{
protected:
    // Every test allocates managed objects, which needs the runtime to be up first.
    void SetUp() override { StartScriptRuntime(); }
};

// Gives the fields values that a fresh object would hardly have by itself, so a field that the
// read skips shows up in the comparison. The texture has to stay alive until the reads are done.
void Fill(Everything* e, Texture2D* texture)
{
    e->flag = true;
    e->letter = u'Z';
    e->tiny = -5;
    // Values like this one expose a wrong width or sign: 200 does not fit a signed byte, 60000 a
    // signed 16-bit or 4000000000 a signed 32-bit integer. The two 64-bit values, minus 2 to the
    // 40th and 2 to the 63rd, would lose everything if cut to 32 bits.
    e->octet = 200;
    e->shortValue = -1234;
    e->ushortValue = 60000;
    e->count = -70000;
    e->ucount = 4000000000u;
    e->big = -(int64_t(1) << 40);
    e->ubig = uint64_t(1) << 63;
    e->ratio = 0.25f;
    e->precise = 1.0 / 3.0;
    // The bytes C3 A9 are one character in UTF-8, so the text has five characters in six bytes.
    // Mixing up the two counts would cut the text short or shift the fields after it.
    e->title = Text("h\xC3\xA9llo");
    e->v2 = {1, 2};
    e->v3 = {3, 4, 5};
    e->v4 = {6, 7, 8, 9};
    e->rect = {10, 11, 12, 13};
    e->rotation = {0, 0, 0.5f, 1};
    for (int i = 0; i < 16; ++i)
        e->matrix.m[i] = static_cast<float>(i) * 1.5f;
    e->bounds = {{1, 1, 1}, {2, 2, 2}};
    e->color = {0.1f, 0.2f, 0.3f, 0.4f};
    e->color32 = {11, 22, 33, 44};
    e->mask = {0x55};
    e->mood = Mood::Angry;
    e->flagEnum = Flag::On;
    e->curve = zembla::New<script_test::AnimationCurve>();
    e->curve->Value().GetKeys().push_back(Keyframe(0.5f, 2.0f));
    e->curve->Value().SetPostInfinity(2);
    // Left with its default contents; the round trip checks only that the object comes back
    // non-null.
    e->gradient = zembla::New<script_test::Gradient>();
    e->offset = zembla::New<script_test::RectOffset>();
    e->offset->Value() = ::RectOffset{1, 2, 3, 4};
    e->style = zembla::New<script_test::GUIStyle>();
    e->style->Value().m_Name = EngineString("button");
    e->style->Value().m_FontSize = 14;
    e->texture = texture;
    e->pair = {3, 0.75f};
    e->item = zembla::New<Item>();
    e->item->label = Text("inner");
    e->item->weight = 42;
    e->numbers = MakeArray<int32_t>({1, 2, 3});
    e->words = zembla::New<List<Ref<String>>>();
    e->words->Add(Text("one"));
    // A null string in the middle of the data: the element must not be dropped, so the list still
    // has to count 2 after the read.
    e->words->Add(Ref<String>());
    Ref<Item> second = zembla::New<Item>();
    // Differs from the 1 that a newly constructed Item has, so the stored element and the one made
    // for the null beside it can be told apart.
    second->weight = 8;
    e->items = MakeArray<Ref<Item>>({second, Ref<Item>()});
    e->pairs = MakeArray<Pair>({Pair{1, 1.5f}, Pair{2, 2.5f}});
    e->points = zembla::New<List<Vector3>>();
    e->points->Add(Vector3{1, 2, 3});
    e->textures = MakeArray<Ref<Texture2D>>({Ref<Texture2D>(texture), Ref<Texture2D>()});
    e->styles = MakeArray<Ref<script_test::GUIStyle>>({Ref<script_test::GUIStyle>()});
    // These two form a pair: hidden is not serialized and secret is. The read object must
    // therefore show 0 and 88, and a 77 would mean that hidden had been stored.
    e->hidden = 77;
    e->secret = 88;
}

TEST_F(ScriptFieldRoundTripTests, EveryFieldKindSurvivesWriteAndRead)
{
    EngineTexture texture;
    MonoScriptCache cache(ClassOf<Everything>());
    Everything* source = NewScript<Everything>();
    Fill(source, texture.Managed());
    ScriptStream stream;
    stream.Write(source, &cache);
    // Checked on the source because writing is what moves this counter; its counterpart, after, is
    // checked on the object that was read.
    EXPECT_EQ(source->item->before, 1);

    Everything* read = NewScript<Everything>();
    // The counter is static and keeps counting across tests, so only the difference made by this
    // read can be compared.
    const int afterDeserializeBefore = script_test::GUIStyle::s_AfterDeserializeCalls;
    StreamRead reader;
    // The read reports how many bytes it used. Matching the written size shows that both sides
    // agree on the layout and nothing is left over.
    EXPECT_EQ(stream.Read(reader, read, &cache), stream.Bytes().size());

    EXPECT_TRUE(read->flag);
    EXPECT_EQ(read->letter, u'Z');
    EXPECT_EQ(read->tiny, -5);
    EXPECT_EQ(read->octet, 200);
    EXPECT_EQ(read->shortValue, -1234);
    EXPECT_EQ(read->ushortValue, 60000);
    EXPECT_EQ(read->count, -70000);
    EXPECT_EQ(read->ucount, 4000000000u);
    EXPECT_EQ(read->big, source->big);
    EXPECT_EQ(read->ubig, source->ubig);
    EXPECT_EQ(read->ratio, 0.25f);
    EXPECT_EQ(read->precise, 1.0 / 3.0);
    EXPECT_EQ(Cpp(read->title), "h\xC3\xA9llo");
    // Compares v2, v3 and v4 in one go, 8 + 12 + 16 = 36 bytes counted from v2. This relies on the
    // three fields lying next to each other in that order without gaps; a field inserted between
    // them would break the check.
    EXPECT_EQ(std::memcmp(&read->v2, &source->v2, sizeof(Vector2) + sizeof(Vector3) + sizeof(Vector4)), 0);
    EXPECT_EQ(std::memcmp(&read->rect, &source->rect, sizeof(Rect)), 0);
    EXPECT_EQ(std::memcmp(&read->rotation, &source->rotation, sizeof(Quaternion)), 0);
    EXPECT_EQ(std::memcmp(&read->matrix, &source->matrix, sizeof(Matrix4x4)), 0);
    EXPECT_EQ(std::memcmp(&read->bounds, &source->bounds, sizeof(Bounds)), 0);
    EXPECT_EQ(std::memcmp(&read->color, &source->color, sizeof(Color)), 0);
    EXPECT_EQ(std::memcmp(&read->color32, &source->color32, sizeof(Color32)), 0);
    EXPECT_EQ(read->mask.m_Mask, 0x55);
    EXPECT_EQ(read->mood, Mood::Angry);
    EXPECT_EQ(read->flagEnum, Flag::On);
    ASSERT_FALSE(read->curve.IsNull());
    ASSERT_EQ(read->curve->Value().GetKeyCount(), 1);
    EXPECT_EQ(read->curve->Value().GetKey(0).value, 2.0f);
    EXPECT_FALSE(read->gradient.IsNull());
    EXPECT_EQ(read->offset->Value(), (::RectOffset{1, 2, 3, 4}));
    EXPECT_EQ(read->style->Value().m_Name, EngineString("button"));
    EXPECT_EQ(read->style->Value().m_FontSize, 14);
    EXPECT_EQ(read->texture.Get(), texture.Managed());
    EXPECT_EQ(read->pair.first, 3);
    EXPECT_EQ(read->pair.second, 0.75f);
    ASSERT_FALSE(read->item.IsNull());
    EXPECT_EQ(Cpp(read->item->label), "inner");
    EXPECT_EQ(read->item->weight, 42);
    EXPECT_EQ(read->item->after, 1);
    ASSERT_EQ(read->numbers->Length(), 3);
    EXPECT_EQ((*read->numbers)[2], 3);
    ASSERT_EQ(read->words->get_Count(), 2);
    EXPECT_EQ(Cpp(read->words->get_Item(0)), "one");
    EXPECT_EQ(Cpp(read->words->get_Item(1)), "");
    ASSERT_EQ(read->items->Length(), 2);
    EXPECT_EQ((*read->items)[0]->weight, 8);
    EXPECT_EQ((*read->items)[1]->weight, 1) << "a null element is written as a constructed one";
    ASSERT_EQ(read->pairs->Length(), 2);
    EXPECT_EQ((*read->pairs)[1].second, 2.5f);
    ASSERT_EQ(read->points->get_Count(), 1);
    EXPECT_EQ(read->points->get_Item(0).z, 3.0f);
    ASSERT_EQ(read->textures->Length(), 2);
    EXPECT_EQ((*read->textures)[0].Get(), texture.Managed());
    // An empty engine reference stays null, unlike the null Item and the null GUIStyle, which come
    // back as constructed objects.
    EXPECT_TRUE((*read->textures)[1].IsNull());
    ASSERT_EQ(read->styles->Length(), 1);
    EXPECT_FALSE((*read->styles)[0].IsNull());
    // One call for the style field and one for the single element of styles, hence 2.
    EXPECT_EQ(script_test::GUIStyle::s_AfterDeserializeCalls, afterDeserializeBefore + 2);
    EXPECT_EQ(read->hidden, 0);
    EXPECT_EQ(read->secret, 88);
}

TEST_F(ScriptFieldRoundTripTests, ByteSwappedReadReversesMultiByteValues)
{
    // A bool, its padding, then a big-endian 7.
    ScriptStream stream;
    // The bool takes one byte and three bytes of padding bring the int to offset 4, so all eight
    // bytes are used. Without the swap a little-endian machine would read the last four as
    // 0x07000000, which is 117440512.
    stream.SetBytes({1, 0, 0, 0, 0, 0, 0, 7});
    BoolThenInt* object = NewScript<BoolThenInt>();
    SwappedStreamRead reader;
    EXPECT_EQ(stream.Read(reader, object), 8u);
    EXPECT_TRUE(object->visible);
    EXPECT_EQ(object->count, 7);
}

TEST_F(ScriptFieldRoundTripTests, ConvertingReadFindsARenamedFieldByItsFormerName)
{
    SettingsV1* old = NewScript<SettingsV1>();
    old->speed = 12;
    old->title = Text("fast");
    TypeTree stored;
    // The tree describes the layout of the bytes written next, so both have to come from the same
    // old class. The converting read uses it to match stored fields with those of the current
    // class.
    BuildScriptTypeTree(old, stored);
    ScriptStream stream;
    stream.Write(old);

    SettingsV2* current = NewScript<SettingsV2>();
    // Set before the read, because only a value that is already there can show that the read
    // leaves an unmatched field alone.
    current->added = 2.5f;
    stream.ReadConverting(stored, current);
    EXPECT_EQ(current->velocity, 12);
    EXPECT_EQ(Cpp(current->title), "fast");
    EXPECT_EQ(current->added, 2.5f) << "a field the stored data lacks keeps its value";
}

TEST_F(ScriptFieldRoundTripTests, ConvertingReadTriesEveryFormerNameInTurn)
{
    // Stores an object of either old class along with its own tree and reads it as SettingsV3.
    // Each call makes a new target, so the second result cannot be left over from the first.
    auto readVelocity = [](auto* old)
    {
        TypeTree stored;
        BuildScriptTypeTree(old, stored);
        ScriptStream stream;
        stream.Write(old);
        SettingsV3* current = NewScript<SettingsV3>();
        stream.ReadConverting(stored, current);
        return current->velocity;
    };
    SettingsV1* first = NewScript<SettingsV1>();
    first->speed = 12;
    SettingsPaced* second = NewScript<SettingsPaced>();
    second->pace = 34;
    // The stored names speed and pace both have to end up in velocity, 12 from the first object
    // and 34 from the second.
    EXPECT_EQ(readVelocity(first), 12);
    EXPECT_EQ(readVelocity(second), 34);
}

TEST_F(ScriptFieldRoundTripTests, ConvertingReadTakesValuesStoredUnderAnotherTypeName)
{
    EngineTexture texture;
    Everything* source = NewScript<Everything>();
    Fill(source, texture.Managed());
    // Fill does not set these two. Left at their defaults, they would compare equal even if the
    // read skipped them.
    source->style->Value().m_Border = ::RectOffset{5, 6, 7, 8};
    source->style->Value().m_ContentOffset = Vector2f(1.5f, -2.5f);
    TypeTree stored;
    BuildScriptTypeTree(source, stored);
    const TypeTreeCursor style = FindChild(stored.Root(), "style");
    // Covers plain structs, a class with native contents, an object reference and two fields
    // nested inside the style, since each kind may be read along a different path.
    const TypeTreeCursor renamed[] = {
        FindChild(stored.Root(), "v2"),     FindChild(stored.Root(), "rotation"),
        FindChild(stored.Root(), "offset"), FindChild(stored.Root(), "texture"),
        FindChild(style, "m_Border"),       FindChild(style, "m_ContentOffset")};
    for (const TypeTreeCursor& node : renamed)
    {
        // A name that FindChild does not find gives an invalid cursor, so it is checked before the
        // node is changed.
        ASSERT_TRUE(node.IsValid());
        // Only the type name changes. Field names and the layout of the bytes stay as they were,
        // so the read has to succeed on those.
        stored.SetTypeName(node, "Renamed");
    }
    ScriptStream stream;
    stream.Write(source);

    Everything* read = NewScript<Everything>();
    stream.ReadConverting(stored, read);
    EXPECT_EQ(std::memcmp(&read->v2, &source->v2, sizeof(Vector2)), 0);
    EXPECT_EQ(std::memcmp(&read->rotation, &source->rotation, sizeof(Quaternion)), 0);
    ASSERT_FALSE(read->offset.IsNull());
    EXPECT_EQ(read->offset->Value(), (::RectOffset{1, 2, 3, 4}));
    EXPECT_EQ(read->texture.Get(), texture.Managed());
    ASSERT_FALSE(read->style.IsNull());
    EXPECT_EQ(read->style->Value().m_Border, (::RectOffset{5, 6, 7, 8}));
    EXPECT_EQ(read->style->Value().m_ContentOffset, Vector2f(1.5f, -2.5f));
    // This field kept its type name; it shows that the renamed ones beside it did not upset the
    // rest of the style.
    EXPECT_EQ(read->style->Value().m_FontSize, 14);
}

TEST_F(ScriptFieldRoundTripTests, TypeTreeNodesCarryScriptMetaFlagsAndReferenceTypes)
{
    Everything* object = NewScript<Everything>();
    TypeTree tree;
    BuildScriptTypeTree(object, tree);
    struct Case
    {
        const char* field;
        const char* type;
        uint32_t metaFlags;
    };
    // The type column gives stored names, not C++ ones: the bool is a UInt8 and the char16 letter
    // a UInt16. For items, an array, the node carries the name of the element class.
    const Case cases[] = {{"flag", "UInt8", 0x900},
                          {"letter", "UInt16", 0x2000800},
                          {"count", "int", 0x800},
                          {"secret", "int", 0x800},
                          {"texture", "PPtr<$Texture2D>", 0x800},
                          {"items", "Item", 0x800},
                          {"color32", "ColorRGBA", 0x800},
                          {"mask", "BitField", 0x800},
                          {"curve", "AnimationCurve", 0x800},
                          {"style", "GUIStyle", 0x800}};
    for (const Case& c : cases)
    {
        TypeTreeCursor node = FindChild(tree.Root(), c.field);
        ASSERT_TRUE(node.IsValid()) << c.field;
        EXPECT_STREQ(node.Type(), c.type) << c.field;
        // The two alignment bits are masked off on the tree's side, so the expected values in the
        // table must not contain them.
        EXPECT_EQ(node.MetaFlags() & ~(kAlignBytesFlag | kAnyChildUsesAlignBytesFlag), c.metaFlags)
            << c.field;
    }
    // A field that is not serialized gets no node at all, which agrees with the 0 it has after the
    // round trip.
    EXPECT_FALSE(FindChild(tree.Root(), "hidden").IsValid());
    EXPECT_EQ(FindChild(tree.Root(), "color32").Version(), 2);
    EXPECT_NE(DescribeChildren(FindChild(tree.Root(), "items").FirstChild()).find("Generic Mono data"),
              std::string::npos);
    EXPECT_EQ(object->item.IsNull(), false) << "a null nested class is filled while its tree is built";
}

// Records each ID it is asked about together with its flags, answers with to when the ID equals
// from, and returns any other ID unchanged. Tests can thus see both what was visited and what came
// of the answer.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back(instanceID);
        flags.push_back(metaFlags);
        return instanceID == from ? to : instanceID;
    }
    int32_t from = 0;
    int32_t to = 0;
    std::vector<int32_t> seen;
    std::vector<uint32_t> flags;
};

TEST_F(ScriptFieldRoundTripTests, RemappingVisitsEveryReferenceAndWritesBackTheAnswer)
{
    EngineTexture first;
    // Never referenced by the object at first, so it can only get into a field through remapping.
    // It has to be alive, or the new ID would have no managed twin to resolve to.
    EngineTexture second;
    Everything* object = NewScript<Everything>();
    object->texture = first.Managed();
    object->textures = MakeArray<Ref<Texture2D>>({Ref<Texture2D>(first.Managed())});

    RecordingFunctor functor;
    functor.from = first.native->GetInstanceID();
    functor.to = second.native->GetInstanceID();
    {
        // With false as the second argument the functor is still asked about each reference, but
        // its answers are not stored. This pass therefore only collects IDs and flags.
        PPtrRemap remap(0, false);
        remap.SetGenerateIDFunctor(&functor);
        TransferScriptObject(remap, AsScripting(object), ClassOf<Everything>(), nullptr);
    }
    EXPECT_EQ(object->texture.Get(), first.Managed()) << "without write-back the field keeps its object";
    // texture, the style's nine references, item.texture, textures[0], items (none).
    EXPECT_EQ(functor.seen.size(), 1u + 9u + 1u + 1u);
    // Nested references count as well: the ones inside the style and the item must carry the bit
    // just like the texture field itself.
    for (uint32_t flags : functor.flags)
        EXPECT_NE(flags & kShowInInspectorFlag, 0u);

    functor.seen.clear();
    // The same walk with write-back on: wherever the functor meets the first texture's ID its
    // answer is stored, so the field then refers to the second texture's twin.
    PPtrRemap remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    TransferScriptObject(remap, AsScripting(object), ClassOf<Everything>(), nullptr);
    EXPECT_EQ(object->texture.Get(), second.Managed());
    // An array element is replaced in place just as a direct field is.
    EXPECT_EQ((*object->textures)[0].Get(), second.Managed());
}
} // namespace
