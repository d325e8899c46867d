// The text mesh on a script world: setters that mark and queue once, the
// commits of geometry, colours and new arrays, wrapping, the legacy upgrade,
// bounds with the sorting order, and the queue's flushes.

#include "Platform/Zembla/ClassBuilder.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "scripts/SpriteKit/KitCamera.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/SpriteKit/tests/FontFixture.h"
#include "scripts/SpriteKit/tests/StoredFields.h"

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using OrvexEngine::Mesh;
using OrvexEngine::MeshFilter;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_kit::ArrayRef;
using sprite_kit::zorpFontData;
using sprite_kit::zorpTextMesh;
using sprite_kit::zorpTextUpdateFlags;
using sprite_kit::zorpTextUpdateQueue;
using zembla::Ref;
using zembla::String;

// Drives labels through their setters and checks what reaches the mesh. A setter marks dirtyFlags
// and puts the label into the static zorpTextUpdateQueue unless it is already marked; a flush
// rebuilds what the marks name and clears them. Flushes come from CommitAll, the queue's Start,
// its late update or a kit camera's pre-cull. Results are read back with MeshOf, where the UV x at
// vertex 4k holds the code of the glyph in slot k. The queue instance outlives a scene, so each
// test must tear it down.
constexpr float kTol = 1e-5f;

// What an update of another script sees of a label and of the queue.
class QueueProbe final : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(QueueProbe, OrvexEngine::MonoBehaviour)
public:
    // Runs between the queue's Start and its late flush, so it shows which of the two committed a
    // label.
    void Update()
    {
        ++updates;
        seenFlags = label->dirtyFlags;
        seenPending = zorpTextUpdateQueue::Instance()->pending->get_Count();
    }
    // Must be set before the first step, as Update reads it without a check.
    zorpTextMesh* label;
    int32_t updates;
    zorpTextUpdateFlags seenFlags;
    int32_t seenPending;
};

// Update is listed by name because a plain C++ member is otherwise unknown to the runtime.
void ZemblaDescribe(zembla::ClassBuilder<QueueProbe>& c)
{
    c.Name("SpriteKitTests", "QueueProbe").Image("AppScripts");
    c.Method<&QueueProbe::Update>("Update", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(QueueProbe);

Ref<String> Text(const char* text)
{
    return String::FromUtf8(text);
}

bool SameColor(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// NewLabel hands out labels that are already committed, so a test starts with an empty queue and
// clear marks, and whatever it then finds pending is its own doing.
class TextMeshTest : public sprite_kit_test::FontTest
{
protected:
    void SetUp() override
    {
        // The base sets up first, because creating fonts and materials depends on what it
        // prepares.
        FontTest::SetUp();
        m_Font = NewFont();
        m_Font->sourceMaterial = NewMaterial("glyphs");
    }
    void TearDown() override
    {
        // The queue's object is kept across scene loads; it goes with the test.
        if (OrvexEngine::Object::op_Implicit(zorpTextUpdateQueue::instance.Get()))
            OrvexEngine::Object::DestroyImmediate(zorpTextUpdateQueue::instance->get_gameObject());
        // The static reference would otherwise carry a destroyed object into the next test.
        zorpTextUpdateQueue::instance = nullptr;
        FontTest::TearDown();
    }
    zorpTextMesh* NewLabel(const char* name = "Label", zorpFontData* font = nullptr)
    {
        zorpTextMesh* label = m_World->NewObject(name)->AddComponent<zorpTextMesh>();
        label->set_Font(font ? font : m_Font);
        label->set_Text(Text("ab"));
        // This commits everything in the queue and not just the new label, so a test that needs
        // another label to stay dirty has to mark it after the last NewLabel.
        zorpTextMesh::CommitAll();
        return label;
    }
    static int32_t Pending() { return zorpTextUpdateQueue::Instance()->pending->get_Count(); }
    static Mesh* MeshOf(zorpTextMesh* label)
    {
        // Read through the filter, so the tests see the mesh that is drawn and not the label's own
        // arrays.
        return label->GetComponent<MeshFilter>()->get_sharedMesh().Get();
    }

    zorpFontData* m_Font = nullptr;
};

TEST_F(TextMeshTest, AWokenLabelHasAMeshOfItsCapacityAndTheFontsMaterial)
{
    zorpTextMesh* label = NewLabel();
    Mesh* mesh = MeshOf(label);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(static_cast<int32_t>(mesh->get_hideFlags()), 52);
    // Both sizes come from the default capacity of 16 characters, not from the two in the text: 64
    // vertices and 96 indices.
    EXPECT_EQ(mesh->get_vertices()->Length(), 16 * 4);
    EXPECT_EQ(mesh->get_triangles()->Length(), 16 * 6);
    // The renderer shares the font's live material, not the source material that SetUp assigned.
    EXPECT_EQ(label->get_RendererComponent()->get_sharedMaterial().Get(), m_Font->liveMaterial.Get());
    EXPECT_EQ(label->dirtyFlags, zorpTextUpdateFlags::DirtyNone);
    EXPECT_EQ(label->VisibleCharCount(), 2);
}

TEST_F(TextMeshTest, SettersMarkAndQueueOnceAndTheCommitRedoesOnlyWhatTheyMarked)
{
    zorpTextMesh* label = NewLabel();
    // Kept to compare identity later: a text change must reuse this array and a capacity change
    // must replace it.
    ArrayRef<Vector3> positions = label->positions;
    label->set_Text(Text("abc"));
    label->set_Text(Text("abc"));
    label->set_Color(Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Pending(), 1) << "one entry however many setters ran";
    // The marks add up, so one queue entry carries both the text and the colour work.
    EXPECT_EQ(label->dirtyFlags, zorpTextUpdateFlags::DirtyText | zorpTextUpdateFlags::DirtyColor);
    zorpTextMesh::CommitAll();
    EXPECT_EQ(Pending(), 0);
    EXPECT_EQ(label->dirtyFlags, zorpTextUpdateFlags::DirtyNone);
    EXPECT_EQ(label->positions.Get(), positions.Get()) << "text changes rewrite the arrays in place";
    EXPECT_EQ(static_cast<int32_t>((*MeshOf(label)->get_uv())[8].x), 'c');
    EXPECT_TRUE(SameColor((*MeshOf(label)->get_colors32())[0], Color32(255, 0, 0, 255)));

    // A colour change leaves the geometry alone.
    ArrayRef<Vector3> marker = zembla::Array<Vector3>::New(64);
    // The marker is all zeros. Had the colour commit sent the geometry again, vertex 1, the right
    // corner of a's quad, would be back at x 1.
    MeshOf(label)->set_vertices(marker);
    label->set_UseGradient(true);
    label->set_Color2(Color(0.0f, 0.0f, 1.0f, 0.5f));
    zorpTextMesh::CommitAll();
    EXPECT_EQ((*MeshOf(label)->get_vertices())[1].x, 0.0f) << "the vertices were not given again";
    ArrayRef<Color32> colors = MeshOf(label)->get_colors32();
    EXPECT_TRUE(SameColor((*colors)[1], Color32(255, 0, 0, 255)));
    // The second colour goes to corners 2 and 3. An alpha of 0.5 is 127.5 in bytes and is cut to
    // 127, not rounded up.
    EXPECT_TRUE(SameColor((*colors)[2], Color32(0, 0, 255, 127)));

    label->set_MaxChars(4);
    zorpTextMesh::CommitAll();
    EXPECT_NE(label->positions.Get(), positions.Get()) << "a new capacity makes new arrays";
    EXPECT_EQ(label->positions->Length(), 16);
    EXPECT_EQ(MeshOf(label)->get_vertices()->Length(), 16);
}

TEST_F(TextMeshTest, TintsFollowTheFontsPackingPremultiplicationAndStyleCodes)
{
    zorpFontData* packed = NewFont(128, "Packed");
    packed->channelPacked = true;
    (*packed->glyphTable)['a']->channel = 1;
    zorpTextMesh* label = NewLabel("Packed label", packed);
    label->set_Color(Color(1.0f, 0.0f, 0.0f, 1.0f));
    zorpTextMesh::CommitAll();
    // A packed glyph's colour picks its texture channel, here green for channel 1, so multiplying
    // it by the red label colour would give zero and lose the glyph.
    EXPECT_TRUE(SameColor((*MeshOf(label)->get_colors32())[0], Color32(0, 255, 0, 0)))
        << "channel colours stay";

    zorpFontData* premultiplied = NewFont(128, "Premultiplied");
    premultiplied->alphaPremultiplied = true;
    zorpTextMesh* faded = NewLabel("Faded", premultiplied);
    faded->set_Color(Color(1.0f, 1.0f, 1.0f, 0.5f));
    zorpTextMesh::CommitAll();
    // Premultiplied fonts need the alpha in the colour as well: 1.0 x 0.5 gives 127 in all four
    // components.
    EXPECT_TRUE(SameColor((*MeshOf(faded)->get_colors32())[0], Color32(127, 127, 127, 127)));

    zorpTextMesh* coded = NewLabel("Coded");
    coded->set_StyleCodes(true);
    coded->set_Color(Color(0.5f, 0.5f, 0.5f, 1.0f));
    // The grey tint is committed first, so that the next commit is marked for text only. It must
    // still tint the code's red, 255 x 0.5 = 127, because the rebuild writes fresh colours from
    // the code.
    zorpTextMesh::CommitAll();
    coded->set_Text(Text("^cf00fa"));
    EXPECT_EQ(coded->dirtyFlags, zorpTextUpdateFlags::DirtyText);
    zorpTextMesh::CommitAll();
    EXPECT_TRUE(SameColor((*MeshOf(coded)->get_colors32())[0], Color32(127, 0, 0, 255)))
        << "a text change with style codes also re-tints";
}

TEST_F(TextMeshTest, CountingSkipsCodesAndLineBreaksAndStopsAtTheCapacity)
{
    zorpTextMesh* label = NewLabel();
    label->set_StyleCodes(true);
    // Line breaks and colour codes count as nothing, an escaped caret as one and a trailing caret
    // as one. A digit code also counts as one, so "^5a" is 2 although the builder draws only the
    // a.
    const std::pair<const char*, int32_t> cases[] = {
        {"ab\ncd", 4}, {"^^a", 2}, {"^cf00fab", 2}, {"^5a", 2}, {"^Gffffffff00000000z", 1}, {"a^", 2},
    };
    for (const auto& [text, count] : cases)
    {
        label->set_Text(Text(text));
        EXPECT_EQ(label->CountCharacters(), count) << text;
        zorpTextMesh::CommitAll();
    }
    label->set_MaxChars(3);
    label->set_Text(Text("abcdef"));
    // CountCharacters ignores the capacity; VisibleCharCount is the one limited to it, 3 of the 6.
    // Both already follow the new text before any commit.
    EXPECT_EQ(label->CountCharacters(), 6);
    EXPECT_EQ(label->VisibleCharCount(), 3);
}

TEST_F(TextMeshTest, ALabelMovedOffAPackedFontTintsItsOwnColoursOnce)
{
    zorpFontData* packed = NewFont(128, "Packed");
    packed->channelPacked = true;
    zorpTextMesh* label = NewLabel("Label", packed);
    // With a packed font nothing is tinted, so the two fields share one array. After a move to an
    // ordinary font they must part, or each tint would overwrite the colours it starts from.
    ASSERT_EQ(label->colors.Get(), label->baseColors.Get());
    label->set_Font(m_Font);
    label->set_Color(Color(0.5f, 0.5f, 0.5f, 1.0f));
    zorpTextMesh::CommitAll();
    // The repeated colour is the point: a second tint on top of the first would give about 63
    // instead of 127.
    label->set_Color(Color(0.5f, 0.5f, 0.5f, 1.0f));
    zorpTextMesh::CommitAll();
    EXPECT_NE(label->colors.Get(), label->baseColors.Get());
    EXPECT_TRUE(SameColor((*MeshOf(label)->get_colors32())[0], Color32(127, 127, 127, 255)))
        << "tinted from the untinted colours each time, not compounded";
}

TEST_F(TextMeshTest, ALabelGivenAGradientFontGetsItsSecondUVs)
{
    zorpTextMesh* label = NewLabel();
    // Without a gradient texture the label has no second UV array, so the commit after the font
    // change has to create one for the whole capacity, 16 x 4 = 64.
    ASSERT_TRUE(label->uv2s.IsNull());
    zorpFontData* gradient = NewFont(128, "Gradient");
    gradient->hasGradientTexture = true;
    gradient->gradientSteps = 2;
    label->set_Font(gradient);
    label->set_GradientIndex(1);
    zorpTextMesh::CommitAll();
    EXPECT_EQ(label->dirtyFlags, zorpTextUpdateFlags::DirtyNone);
    ASSERT_EQ(MeshOf(label)->get_uv2()->Length(), 64);
    // Row 1 of 2 steps is an offset of 0.5.
    EXPECT_FLOAT_EQ((*MeshOf(label)->get_uv2())[0].x, 0.5f);
}

TEST_F(TextMeshTest, GradientIndexWrapsAroundTheFontsSteps)
{
    zorpTextMesh* label = NewLabel();
    m_Font->gradientSteps = 4;
    // The index is a plain remainder, which keeps the sign of the value: -5 % 4 is -1, not 3.
    const std::pair<int32_t, int32_t> cases[] = {{5, 1}, {-1, -1}, {-5, -1}, {3, 3}};
    for (const auto& [value, stored] : cases)
    {
        label->set_GradientIndex(value);
        EXPECT_EQ(label->get_GradientIndex(), stored) << value;
    }
    // A remainder by -1 is 0 for any index, so 7 is stored as 0.
    m_Font->gradientSteps = -1;
    label->set_GradientIndex(7);
    EXPECT_EQ(label->get_GradientIndex(), 0);
    // Zero steps would mean a division by zero, so the index is stored unchanged.
    m_Font->gradientSteps = 0;
    label->set_GradientIndex(7);
    EXPECT_EQ(label->get_GradientIndex(), 7);
}

TEST_F(TextMeshTest, TheSortingOrderMovesTheBoundsCentre)
{
    zorpTextMesh* label = NewLabel();
    label->set_SortingOrder(3);
    // The renderer has the order at once, without a commit.
    EXPECT_EQ(label->get_RendererComponent()->get_sortingOrder(), 3);
    EXPECT_EQ(label->get_SortingOrder(), 3);
    label->set_Text(Text("abcd"));
    zorpTextMesh::CommitAll();
    // The centre moves by -0.01 in z per order step, 3 x -0.01 = -0.03, and keeps that shift when
    // a text change recomputes the bounds.
    EXPECT_NEAR(MeshOf(label)->get_bounds().get_center().z, -0.03f, kTol);
}

TEST_F(TextMeshTest, WrappingMovesAWordAfterTheLastSpaceAndBreaksOverLongWords)
{
    zorpTextMesh* label = NewLabel();
    // The capacity is raised well above the longest case, so that only the wrap width decides
    // where lines end.
    label->set_MaxChars(32);
    label->set_WrapEnabled(true);
    label->set_WrapWidth(10);
    // At advance 1 a width of 10 holds ten glyphs. In the first case the eleventh does not fit, so
    // the break goes behind the last space, which stays on its line; a word with no space before
    // it is cut after ten. The characters of a colour code take no width.
    const std::pair<const char*, const char*> cases[] = {
        {"aaaa bbbbbbb", "aaaa \nbbbbbbb"},
        {"abcdefghijklmn", "abcdefghij\nklmn"},
        {"ab cd", "ab cd"},
        {"^cf00fabcdefghijk", "^cf00fabcdefghij\nk"},
    };
    label->set_StyleCodes(true);
    for (const auto& [text, wrapped] : cases)
    {
        label->set_Text(Text(text));
        zorpTextMesh::CommitAll();
        EXPECT_EQ(label->get_FormattedText()->ToUtf8(), wrapped) << text;
    }
    // Width 0 turns wrapping off even while it is enabled.
    label->set_WrapWidth(0);
    label->set_Text(Text("abcdefghijklmn"));
    zorpTextMesh::CommitAll();
    EXPECT_EQ(label->get_FormattedText()->ToUtf8(), "abcdefghijklmn");
}

// The queue's Start flushes once: labels queued before the queue's first
// frame are committed before the other scripts' updates of that frame (a
// destroyed one skipped), and the late flush of later frames still commits.
TEST_F(TextMeshTest, TheQueuesStartCommitsWhatWasQueuedBeforeItsFirstFrame)
{
    zorpTextMesh* label = m_World->NewObject("Early")->AddComponent<zorpTextMesh>();
    label->set_Font(m_Font);
    label->set_Text(Text("ab"));
    // Held past its destruction, so that what the flush did to it shows.
    Ref<zorpTextMesh> gone(m_World->NewObject("Gone")->AddComponent<zorpTextMesh>());
    gone->set_Font(m_Font);
    gone->set_Text(Text("cd"));
    // Both labels have to be queued before the first step, or Start would find nothing to flush.
    ASSERT_EQ(Pending(), 2);
    OrvexEngine::Object::DestroyImmediate(gone->get_gameObject());
    QueueProbe* probe = m_World->AddScript<QueueProbe>(m_World->NewObject("Probe"));
    probe->label = label;

    m_World->Step(1);
    ASSERT_EQ(probe->updates, 1);
    // With a late flush alone the probe would still see the text mark here, as it does in the
    // second step below.
    EXPECT_EQ(probe->seenFlags, zorpTextUpdateFlags::DirtyNone) << "committed before the frame's updates";
    EXPECT_EQ(probe->seenPending, 0) << "nothing left for the late flush";
    EXPECT_EQ(static_cast<int32_t>((*MeshOf(label)->get_uv())[4].x), 'b');
    // The reference keeps the managed object readable after the engine object is destroyed, and a
    // mark still set shows that no commit ran on it.
    EXPECT_EQ(gone->dirtyFlags, zorpTextUpdateFlags::DirtyText) << "the destroyed label was skipped";

    label->set_Text(Text("abc"));
    m_World->Step(1);
    // Start runs once, so in this frame the label is still marked during Update and only the late
    // flush can have cleared it afterwards.
    EXPECT_EQ(probe->seenFlags, zorpTextUpdateFlags::DirtyText) << "queued again after the start";
    EXPECT_EQ(label->dirtyFlags, zorpTextUpdateFlags::DirtyNone) << "the late flush committed it";
    EXPECT_EQ(Pending(), 0);
    EXPECT_EQ(static_cast<int32_t>((*MeshOf(label)->get_uv())[8].x), 'c');
}

TEST_F(TextMeshTest, ACommitWithoutAFontKeepsItsMarksAndLeavesTheQueue)
{
    zorpTextMesh* label = m_World->NewObject("Fontless")->AddComponent<zorpTextMesh>();
    label->set_Text(Text("ab"));
    EXPECT_EQ(Pending(), 1);
    zorpTextMesh::CommitAll();
    EXPECT_EQ(Pending(), 0);
    // The marks stay because nothing was built; they record the work still to be done once there
    // is a font.
    EXPECT_EQ(label->dirtyFlags, zorpTextUpdateFlags::DirtyText);
    label->set_Color(Color(1.0f, 0.0f, 0.0f, 1.0f));
    // A marked label is taken to be in the queue already, so setters will not add it again. From
    // here on only a direct rebuild gets it out of this state.
    EXPECT_EQ(Pending(), 0) << "a marked label is not queued again";

    // Written past the setter, so that the rebuild below is the only thing that can bring the
    // label up to date.
    label->textParams->font = m_Font;
    label->ForceRebuild();
    EXPECT_EQ(label->dirtyFlags, zorpTextUpdateFlags::DirtyNone);
    ASSERT_NE(MeshOf(label), nullptr);
    // Red was set while the label was out of the queue, so the rebuild honours marks collected in
    // the meantime.
    EXPECT_TRUE(SameColor((*MeshOf(label)->get_colors32())[0], Color32(255, 0, 0, 255)));
    label->set_Text(Text("abc"));
    EXPECT_EQ(Pending(), 1) << "the direct rebuild cleared the marks, so the label queues again";
    zorpTextMesh::CommitAll();
    EXPECT_EQ(static_cast<int32_t>((*MeshOf(label)->get_uv())[8].x), 'c');
}

TEST_F(TextMeshTest, AFontThatCannotLoadRaisesOnceAndKeepsNoOtherLabelWaiting)
{
    m_Table->Settings({});
    zorpFontData* standIn = NewFont(0, "Stand-in");
    standIn->hasPlatformVariants = true;
    standIn->platformNames = zembla::Array<Ref<String>>::New(0);
    standIn->platformResourceKeys = zembla::Array<Ref<String>>::New(1);
    (*standIn->platformResourceKeys)[0] = Text("missing");
    // Both labels start on the good font and are committed, and broken is queued first below, so
    // other's commit has to come after the failure.
    zorpTextMesh* broken = NewLabel("Broken");
    zorpTextMesh* other = NewLabel("Other");
    // Set directly rather than with set_Font, so the unusable font is first met during the commit.
    broken->textParams->font = standIn;
    broken->set_Text(Text("xx"));
    other->set_Text(Text("kept"));
    // The error still reaches the caller, but only after the rest of the queue has been worked
    // through.
    EXPECT_EQ(OrvexEngine::testing::RaisedException([] { zorpTextMesh::CommitAll(); }).first,
              "System.NullReferenceException");
    EXPECT_EQ(Pending(), 0);
    EXPECT_EQ(static_cast<int32_t>((*MeshOf(other)->get_uv())[0].x), 'k')
        << "committed after the failing one";
    // An exception here would fail the test: the broken label has left the queue and does not
    // raise at every later flush.
    zorpTextMesh::CommitAll();
}

TEST_F(TextMeshTest, ANullGlyphAtADrawnCodeRaisesOnBuildAndOnMeasureAndLeavesTheMesh)
{
    zorpTextMesh* label = NewLabel();
    (*m_Font->glyphTable)['x'] = nullptr;
    label->set_Text(Text("axb"));
    using OrvexEngine::testing::RaisedException;
    // The commit, the direct rebuild and the measure each look the glyph up themselves, so each
    // has to raise.
    EXPECT_EQ(RaisedException([] { zorpTextMesh::CommitAll(); }).first, "System.NullReferenceException");
    EXPECT_EQ(RaisedException([&] { label->ForceRebuild(); }).first, "System.NullReferenceException");
    EXPECT_EQ(RaisedException([&] { label->GetEstimatedMeshBoundsForString(Text("x")); }).first,
              "System.NullReferenceException");
    ArrayRef<Vector2> uv = MeshOf(label)->get_uv();
    ASSERT_GE(uv->Length(), 8);
    EXPECT_EQ(static_cast<int32_t>((*uv)[0].x), 'a');
    // Slot 1 is the telling one. A partly written "axb" would also have a in slot 0, so b in slot
    // 1 shows that the mesh still holds the old "ab".
    EXPECT_EQ(static_cast<int32_t>((*uv)[4].x), 'b');
    EXPECT_NEAR(label->GetEstimatedMeshBoundsForString(Text("ab")).get_size().x, 2.0f, kTol)
        << "codes whose glyphs exist still measure";
}

TEST_F(TextMeshTest, AMeshDestroyedWhileQueuedIsSkippedAndItsMeshGoesWithIt)
{
    zorpTextMesh* label = NewLabel();
    zorpTextMesh* other = NewLabel("Other");
    // The reference is taken before the label is destroyed, as the mesh cannot be reached through
    // its filter afterwards.
    Ref<Mesh> mesh(MeshOf(label));
    label->set_Text(Text("gone"));
    other->set_Text(Text("kept"));
    OrvexEngine::Object::DestroyImmediate(label);
    // The implicit conversion is the engine's test for a live object; the reference itself is not
    // null.
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(mesh.Get())) << "the component destroys its mesh";
    zorpTextMesh::CommitAll();
    EXPECT_EQ(Pending(), 0);
    EXPECT_EQ(static_cast<int32_t>((*MeshOf(other)->get_uv())[0].x), 'k');
}

TEST_F(TextMeshTest, LegacyFieldsAreCopiedIntoTheParamsOnce)
{
    zorpTextMesh* label = m_World->NewObject("Legacy")->AddComponent<zorpTextMesh>();
    // Puts the label back into the state of data from before the params existed. The first getter
    // then copies the legacy fields and sets the flag to 1.
    label->textParams->upgraded = 0;
    label->legacyText = Text("old");
    label->legacyAnchor = 4;
    label->legacyMaxChars = 9;
    label->legacyFont = m_Font;
    label->textParams->sortingOrder = 5;
    EXPECT_EQ(label->get_Text()->ToUtf8(), "old");
    EXPECT_EQ(label->textParams->upgraded, 1);
    EXPECT_EQ(label->get_Anchor(), 4);
    EXPECT_EQ(label->get_MaxChars(), 9);
    EXPECT_EQ(label->get_Font().Get(), m_Font);
    EXPECT_EQ(label->textParams->sortingOrder, 5) << "the sorting order is not a legacy field";
    label->legacyText = Text("older");
    // Once the flag is set the legacy fields are no longer read, so a later change to them has no
    // effect.
    EXPECT_EQ(label->get_Text()->ToUtf8(), "old");
}

TEST_F(TextMeshTest, MeasuresAndBoundsOfStrings)
{
    zorpTextMesh* label = NewLabel();
    label->set_Anchor(4);
    zorpTextMesh::CommitAll();
    // The obsolete measure is still served; the test calls it on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const Vector2 measured = label->MeasureString(Text("abc\nd"));
#pragma GCC diagnostic pop
    // The width is that of the longer line, "abc", and the height is two lines of 2 running down,
    // so -4.
    EXPECT_NEAR(measured.x, 3.0f, kTol);
    EXPECT_NEAR(measured.y, -4.0f, kTol);
    OrvexEngine::Bounds bounds = label->GetEstimatedMeshBoundsForString(Text("abcd"));
    // Width 4 centred (x -2), one line of 2 around the middle (y -1).
    EXPECT_NEAR(bounds.get_center().x, 0.0f, kTol);
    EXPECT_NEAR(bounds.get_center().y, 0.0f, kTol);
    // Unlike the measure, the bounds have a positive height: a single line gives 2, not -2.
    EXPECT_NEAR(bounds.get_size().x, 4.0f, kTol);
    EXPECT_NEAR(bounds.get_size().y, 2.0f, kTol);
    EXPECT_TRUE(label->UsesCollection(nullptr));
}

TEST_F(TextMeshTest, FittingWithoutACameraGivesUnitScaleWithTheOldSigns)
{
    zorpTextMesh* label = NewLabel();
    label->set_Scale(Vector3(-3.0f, 2.0f, 0.0f));
    label->FitToPixels();
    const Vector3 scale = label->get_Scale();
    EXPECT_EQ(scale.x, -1.0f);
    EXPECT_EQ(scale.y, 1.0f);
    // A zero component counts as positive, so z goes from 0 to 1 and the label does not stay flat.
    EXPECT_EQ(scale.z, 1.0f);
}

TEST_F(TextMeshTest, FittingThroughAKitCameraUsesTheFontsFactorsAndFlagsOldData)
{
    OrvexEngine::GameObject* cameraObject = m_World->NewObject("Kit camera");
    cameraObject->AddComponent<OrvexEngine::Camera>();
    // Ten units in front of the label at the origin, which is the distance passed to
    // UnitsPerPixelAt below.
    cameraObject->get_transform()->set_position(Vector3(0.0f, 0.0f, -10.0f));
    sprite_kit::zorpCamera* camera = m_World->AddScript<sprite_kit::zorpCamera>(cameraObject);
    zorpTextMesh* label = NewLabel();
    m_Font->inverseOrthoSize = 2.0f;
    m_Font->halfReferenceHeight = 50.0f;
    const float expected = camera->UnitsPerPixelAt(10.0f) * 2.0f * 50.0f;
    // A zero here would let the scale checks pass without proving anything.
    ASSERT_GT(expected, 0.0f);
    label->set_Scale(Vector3(1.0f, -1.0f, 1.0f));
    label->FitToPixels();
    EXPECT_NEAR(label->get_Scale().x, expected, kTol);
    EXPECT_NEAR(label->get_Scale().y, -expected, kTol) << "the sign stays";

    m_Font->dataVersion = 0;
    // The capture must exist before the call whose message it is to catch.
    LogCapture log;
    label->FitToPixels();
    log.Expect("too old to fit to pixels");
    // The second fit gives the same scale as the first, so the result is computed afresh and does
    // not build on the scale already set.
    EXPECT_NEAR(label->get_Scale().x, expected, kTol) << "the scale is still set";
}

TEST_F(TextMeshTest, TheKitCamerasPreCullFlushesTheQueue)
{
    zorpTextMesh* label = NewLabel();
    OrvexEngine::GameObject* object = m_World->NewObject("Kit camera");
    object->AddComponent<OrvexEngine::Camera>();
    sprite_kit::zorpCamera* camera = m_World->AddScript<sprite_kit::zorpCamera>(object);
    label->set_Text(Text("xy"));
    // Called directly, with no world step and no CommitAll after the text change, so only the
    // camera can have flushed the queue.
    camera->OnPreCull();
    EXPECT_EQ(label->dirtyFlags, zorpTextUpdateFlags::DirtyNone);
    EXPECT_EQ(static_cast<int32_t>((*MeshOf(label)->get_uv())[0].x), 'x');
}

TEST_F(TextMeshTest, TheLateUpdateCommitsWhatTheFrameQueued)
{
    zorpTextMesh* label = NewLabel();
    label->set_Text(Text("late"));
    // Nothing calls CommitAll after the text is set; stepping the world has to be enough.
    m_World->Step();
    EXPECT_EQ(label->dirtyFlags, zorpTextUpdateFlags::DirtyNone);
    EXPECT_EQ(static_cast<int32_t>((*MeshOf(label)->get_uv())[0].x), 'l');
}
TEST_F(TextMeshTest, StoredLabelsKeepTheirSettingsAndLegacyFieldsButNoBuffers)
{
    zorpTextMesh* label = NewLabel();
    label->set_Anchor(5);
    label->set_Color2(Color(0.0f, 1.0f, 0.0f, 1.0f));
    label->set_WrapWidth(12);
    label->set_LineSpacing(0.75f);
    label->legacyText = Text("old");
    zorpTextMesh::CommitAll();

    zorpTextMesh* copy = NewLabel("Copy");
    // Fresh params make sure the checked values come from the stored bytes. NewLabel gave the copy
    // the same text, so an old params object could pass that check unread.
    copy->textParams = zembla::New<sprite_kit::zorpTextParams>();
    sprite_kit_test::CopyStoredFields(label, copy, zembla::ClassOf<zorpTextMesh>());
    const sprite_kit::zorpTextParams& p = *copy->textParams;
    EXPECT_EQ(p.upgraded, 1);
    EXPECT_EQ(p.text->ToUtf8(), "ab");
    EXPECT_EQ(p.anchor, 5);
    EXPECT_EQ(p.color2.g, 1.0f);
    EXPECT_EQ(p.wrapWidth, 12);
    EXPECT_EQ(p.lineSpacing, 0.75f);
    EXPECT_EQ(p.maxChars, 16);
    // Legacy fields are stored along with the params, even on a label whose upgrade is already
    // done.
    EXPECT_EQ(copy->legacyText->ToUtf8(), "old");
    EXPECT_NE(copy->positions.Get(), label->positions.Get()) << "the buffers are the copy's own";
}
} // namespace
