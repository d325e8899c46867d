// Picking on a 3D text with an identity transform and no camera: character,
// word and link boxes from hand-made records (and from a real layout), the
// edge and stale-count cases, and the geometry helpers underneath.

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitArrays.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/TextKitUtilities.h"
#include "scripts/TextKit/tests/GridText3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using OrvexEngine::Quaternion;
using OrvexEngine::Vector3;
using text_kit::TextKit3D;
using text_kit::TextKitArrays;
using text_kit::TextKitCharacterRecord;
using text_kit::TextKitRebuildQueue;
using text_kit::TextKitSegment3D;
using text_kit::TextKitTextInfo;
using text_kit::TextKitUtilities;
using zembla::Ref;
using zembla::String;

class PickingTest : public GridText3DTest
{
protected:
    TextKitTextInfo& Info() { return *m_Text->get_layoutInfo(); }

    // Character i from x0 to x1 on line (line 0 from -2 to 8, each further
    // line 12 lower), with ascender raised by lift.
    void SetCharacter(int32_t i, float x0, float x1, int32_t line, bool visible = true, float lift = 0.0f)
    {
        TextKitTextInfo& info = Info();
        if (info.characters->Length() <= i)
            TextKitArrays::ResizeArray(info.characters, i + 1);
        TextKitCharacterRecord& c = (*info.characters)[i];
        const float drop = -12.0f * static_cast<float>(line);
        c.bottomLeft = Vector3(x0, drop - 2.0f, 0.0f);
        c.topRight = Vector3(x1, drop + 8.0f + lift, 0.0f);
        c.ascender = drop + 8.0f + lift;
        c.descender = drop - 2.0f;
        c.line = line;
        c.page = 0;
        c.visible = visible;
    }
    void SetWord(int32_t w, int32_t first, int32_t count)
    {
        TextKitTextInfo& info = Info();
        if (info.words->Length() <= w)
            TextKitArrays::ResizeArray(info.words, w + 1);
        (*info.words)[w].firstCharacter = first;
        (*info.words)[w].characterCount = count;
        (*info.words)[w].lastCharacter = first + count - 1;
    }
    void SetLink(int32_t l, int32_t first, int32_t count)
    {
        TextKitTextInfo& info = Info();
        if (info.links == nullptr || info.links->Length() <= l)
            TextKitArrays::ResizeArray(info.links, l + 1);
        (*info.links)[l].textStart = first;
        (*info.links)[l].textLength = count;
    }

    int32_t CharacterAt(float x, float y, bool visibleOnly = false)
    {
        return TextKitUtilities::CharacterAt(Ref<TextKit3D>(m_Text), Vector3(x, y, 0.0f), nullptr,
                                             visibleOnly);
    }
    int32_t NearestCharacter(float x, float y, bool visibleOnly = false)
    {
        return TextKitUtilities::NearestCharacter(Ref<TextKit3D>(m_Text), Vector3(x, y, 0.0f), nullptr,
                                                  visibleOnly);
    }
    int32_t WordAt(float x, float y)
    {
        return TextKitUtilities::WordAt(Ref<TextKit3D>(m_Text), Vector3(x, y, 0), nullptr);
    }
    int32_t NearestWord(float x, float y)
    {
        return TextKitUtilities::NearestWord(Ref<TextKit3D>(m_Text), Vector3(x, y, 0.0f), nullptr);
    }
    int32_t LinkAt(float x, float y)
    {
        return TextKitUtilities::LinkAt(Ref<TextKit3D>(m_Text), Vector3(x, y, 0), nullptr);
    }
    int32_t NearestLink(float x, float y)
    {
        return TextKitUtilities::NearestLink(Ref<TextKit3D>(m_Text), Vector3(x, y, 0.0f), nullptr);
    }
};

TEST_F(PickingTest, ALaidOutTextIsPickedAtTheCentreOfEachQuad)
{
    TextKitTextInfo& info = Info();
    ASSERT_EQ(5, info.characterCount);
    ASSERT_EQ(2, info.wordCount);
    for (int32_t i = 0; i < info.characterCount; ++i)
    {
        const TextKitCharacterRecord& c = (*info.characters)[i];
        const float x = (c.bottomLeft.x + c.topRight.x) * 0.5f;
        const float y = (c.bottomLeft.y + c.topRight.y) * 0.5f;
        EXPECT_EQ(i, CharacterAt(x, y)) << i;
        EXPECT_EQ(i, NearestCharacter(x, y)) << i;
    }
    const TextKitCharacterRecord& d = (*info.characters)[3];
    EXPECT_EQ(1, WordAt(d.topRight.x, (d.bottomLeft.y + d.topRight.y) * 0.5f));
    EXPECT_EQ(1, NearestWord(d.topRight.x + 50.0f, d.topRight.y));
    EXPECT_EQ(-1, CharacterAt(-50.0f, -50.0f));
}

// A rect transform added to the text's object replaces its plain transform:
// the text looks its transform up again and picks through the live one.
TEST_F(PickingTest, AReplacedTransformIsLookedUpAgain)
{
    Ref<OrvexEngine::Transform> before(m_Text->get_transform());
    OrvexEngine::RectTransform* rect = m_Text->get_gameObject()->AddComponent<OrvexEngine::RectTransform>();
    ASSERT_FALSE(OrvexEngine::Object::op_Implicit(before.Get())) << "the plain transform is replaced";
    EXPECT_EQ(static_cast<OrvexEngine::Transform*>(rect), m_Text->get_transform());
    const TextKitCharacterRecord& c = (*Info().characters)[1];
    EXPECT_EQ(1, CharacterAt((c.bottomLeft.x + c.topRight.x) * 0.5f, (c.bottomLeft.y + c.topRight.y) * 0.5f));
}

TEST_F(PickingTest, WithNoCharactersNothingIsHitAndTheNearestIsZero)
{
    Info().characterCount = 0;
    Info().wordCount = 0;
    Info().linkCount = 0;
    EXPECT_EQ(-1, CharacterAt(0.0f, 0.0f));
    EXPECT_EQ(0, NearestCharacter(0.0f, 0.0f));
    EXPECT_EQ(-1, WordAt(0.0f, 0.0f));
    EXPECT_EQ(0, NearestWord(0.0f, 0.0f));
    EXPECT_EQ(-1, LinkAt(0.0f, 0.0f));
    EXPECT_EQ(0, NearestLink(0.0f, 0.0f));

    SetCharacter(0, 0.0f, 10.0f, 0, false);
    Info().characterCount = 1;
    EXPECT_EQ(-1, CharacterAt(5.0f, 3.0f, true)) << "no visible character";
    EXPECT_EQ(0, NearestCharacter(50.0f, 3.0f, true));
    EXPECT_EQ(0, CharacterAt(5.0f, 3.0f, false));
}

TEST_F(PickingTest, QuadEdgesAreInsideAndTheNearestQuadWinsOutside)
{
    SetCharacter(0, 0.0f, 10.0f, 0);
    SetCharacter(1, 10.0f, 20.0f, 0);
    SetCharacter(2, 30.0f, 40.0f, 0);
    Info().characterCount = 3;
    struct Case
    {
        float x, y;
        int32_t at, nearest;
    } cases[] = {
        {0.0f, -2.0f, 0, 0},   // bottom-left corner
        {0.0f, 8.0f, 0, 0},    // top-left corner
        {5.0f, 8.0f, 0, 0},    // top edge
        {10.0f, 3.0f, 0, 0},   // the shared edge: the first quad
        {20.0f, 3.0f, 1, 1},   // right edge
        {20.01f, 3.0f, -1, 1}, // just past it
        {24.0f, 3.0f, -1, 1},  {26.0f, 3.0f, -1, 2},    {25.0f, 3.0f, -1, 1}, // a tie keeps the earlier
        {5.0f, 8.5f, -1, 0},   {100.0f, 100.0f, -1, 2},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.at, CharacterAt(c.x, c.y)) << c.x << "," << c.y;
        EXPECT_EQ(c.nearest, NearestCharacter(c.x, c.y)) << c.x << "," << c.y;
    }
}

TEST_F(PickingTest, AWrappedWordTestsABoxPerLineWithTheExtentsGatheredSinceTheLastBox)
{
    // Word 0: characters 0-1 on line 0, 2-3 on line 1 (character 3 taller);
    // word 1: one character.
    SetCharacter(0, 0.0f, 10.0f, 0);
    SetCharacter(1, 10.0f, 20.0f, 0);
    SetCharacter(2, 0.0f, 10.0f, 1);
    SetCharacter(3, 10.0f, 20.0f, 1, true, 3.0f);
    SetCharacter(4, 40.0f, 50.0f, 0);
    Info().characterCount = 5;
    SetWord(0, 0, 4);
    SetWord(1, 4, 1);
    Info().wordCount = 2;
    EXPECT_EQ(0, WordAt(15.0f, 3.0f));
    EXPECT_EQ(0, WordAt(5.0f, -10.0f));
    EXPECT_EQ(0, WordAt(5.0f, -1.0f)) << "the second box spans character 3's ascender";
    EXPECT_EQ(-1, WordAt(25.0f, 3.0f));
    EXPECT_EQ(1, WordAt(40.0f, 8.0f));
    EXPECT_EQ(-1, WordAt(5.0f, -20.0f));
    EXPECT_EQ(0, NearestWord(5.0f, -20.0f));
    EXPECT_EQ(1, NearestWord(38.0f, 3.0f));
    EXPECT_EQ(1, NearestWord(60.0f, 3.0f));
}

TEST_F(PickingTest, HiddenCharactersOpenNoWordBoxButLinksIgnoreTheLimits)
{
    SetCharacter(0, 100.0f, 110.0f, 0);
    SetCharacter(1, 110.0f, 120.0f, 0);
    SetCharacter(2, 130.0f, 140.0f, 0);
    SetCharacter(3, 140.0f, 150.0f, 0);
    Info().characterCount = 4;
    SetWord(0, 2, 2);
    SetWord(1, 0, 2);
    Info().wordCount = 2;
    SetLink(0, 2, 2);
    Info().linkCount = 1;

    m_Text->m_visibleCharacterLimit = 1; // characters 2 and 3 are hidden
    EXPECT_EQ(-1, WordAt(135.0f, 3.0f));
    EXPECT_EQ(0, LinkAt(135.0f, 3.0f));
    EXPECT_EQ(0, NearestLink(200.0f, 3.0f));
    EXPECT_EQ(0, NearestWord(0.5f, 30.0f)) << "word 0 measures to its box collapsed at the origin";
    EXPECT_EQ(1, NearestWord(135.0f, 3.0f));

    m_Text->m_visibleCharacterLimit = TextKit3D::kNoLimit;
    m_Text->m_visibleLineLimit = -1; // every line hidden
    EXPECT_EQ(-1, WordAt(105.0f, 3.0f));
    m_Text->m_visibleLineLimit = TextKit3D::kNoLimit;
    m_Text->m_overflow = 5; // pages: only page 1 is shown
    m_Text->m_shownPage = 2;
    EXPECT_EQ(-1, WordAt(105.0f, 3.0f));
    m_Text->m_shownPage = 1;
    EXPECT_EQ(1, WordAt(105.0f, 3.0f));
    EXPECT_EQ(0, WordAt(145.0f, 3.0f));
}

TEST_F(PickingTest, CountsPastTheirArraysReadNothingBeyondThem)
{
    TextKitTextInfo& info = Info();
    const int32_t characters = info.characters->Length();
    for (int32_t i = 0; i < characters; ++i)
        SetCharacter(i, 10.0f * static_cast<float>(i), 10.0f * static_cast<float>(i + 1), 0);
    info.characterCount = characters + 7;
    for (int32_t w = 0; w < info.words->Length(); ++w)
        SetWord(w, characters - 1, 20); // every run reaches past the records
    info.wordCount = info.words->Length() + 3;
    SetLink(0, characters - 2, 20);
    info.linkCount = info.links->Length() + 3;
    const float last = 10.0f * static_cast<float>(characters) - 5.0f;
    EXPECT_EQ(-1, CharacterAt(-50.0f, -50.0f));
    EXPECT_EQ(characters - 1, CharacterAt(last, 3.0f));
    EXPECT_EQ(characters - 1, NearestCharacter(last + 100.0f, 3.0f));
    EXPECT_EQ(-1, WordAt(-500.0f, -500.0f));
    EXPECT_EQ(0, WordAt(last, 3.0f));
    EXPECT_EQ(0, NearestWord(-500.0f, -500.0f));
    EXPECT_EQ(-1, LinkAt(-500.0f, -500.0f));
    EXPECT_EQ(0, LinkAt(last - 10.0f, 3.0f));
    EXPECT_EQ(0, NearestLink(-500.0f, -500.0f));
}

TEST_F(PickingTest, APointOnTheTextsPlaneFollowsItsTransform)
{
    OrvexEngine::Transform* transform = m_Text->get_transform();
    Vector3 world;
    EXPECT_TRUE(TextKitUtilities::ScreenToPlanePoint(Ref<OrvexEngine::Transform>(transform), Vector3(3, 4, 9),
                                                     nullptr, world));
    EXPECT_FLOAT_EQ(3.0f, world.x);
    EXPECT_FLOAT_EQ(4.0f, world.y);
    EXPECT_FLOAT_EQ(0.0f, world.z);

    SetCharacter(0, 0.0f, 10.0f, 0);
    Info().characterCount = 1;
    transform->set_position(Vector3(100.0f, 0.0f, 5.0f));
    EXPECT_EQ(-1, CharacterAt(5.0f, 3.0f));
    EXPECT_EQ(0, CharacterAt(105.0f, 3.0f));

    transform->set_rotation(Quaternion::Euler(0.0f, 90.0f, 0.0f)); // the plane holds the ray
    EXPECT_FALSE(TextKitUtilities::ScreenToPlanePoint(Ref<OrvexEngine::Transform>(transform),
                                                      Vector3(3, 4, 0), nullptr, world));
    EXPECT_EQ(0.0f, world.x);
    EXPECT_EQ(0.0f, world.y);
}

TEST(PickingGeometry, SegmentsQuadsAndPlanes)
{
    // A zero-length segment measures to its point, never NaN.
    EXPECT_FLOAT_EQ(25.0f, TextKitUtilities::SquaredDistanceToSegment(Vector3(1, 1, 0), Vector3(1, 1, 0),
                                                                      Vector3(4, 5, 0)));
    EXPECT_FLOAT_EQ(0.0f, TextKitUtilities::SquaredDistanceToSegment(Vector3(1, 1, 0), Vector3(1, 1, 0),
                                                                     Vector3(1, 1, 0)));
    EXPECT_FLOAT_EQ(4.0f, TextKitUtilities::SquaredDistanceToSegment(Vector3(0, 0, 0), Vector3(10, 0, 0),
                                                                     Vector3(5, 2, 0)));
    EXPECT_FLOAT_EQ(13.0f, TextKitUtilities::SquaredDistanceToSegment(Vector3(0, 0, 0), Vector3(10, 0, 0),
                                                                      Vector3(12, 3, 0)));
    EXPECT_FLOAT_EQ(10.0f, TextKitUtilities::SquaredDistanceToSegment(Vector3(0, 0, 0), Vector3(10, 0, 0),
                                                                      Vector3(-1, 3, 0)));

    // A sheared quad: inside follows its edges, not its bounding box.
    const Vector3 a(0, 0, 0), b(5, 10, 0), c(15, 10, 0);
    EXPECT_TRUE(TextKitUtilities::PointInQuad(Vector3(6, 5, 0), a, b, c));
    EXPECT_TRUE(TextKitUtilities::PointInQuad(Vector3(10, 0, 0), a, b, c));
    EXPECT_FALSE(TextKitUtilities::PointInQuad(Vector3(1, 8, 0), a, b, c));

    struct Case
    {
        Vector3 from, to;
        bool hits;
        Vector3 hit;
    } cases[] = {
        {Vector3(1, 2, -1), Vector3(1, 2, 3), true, Vector3(1, 2, 0)},
        {Vector3(1, 2, 1), Vector3(1, 2, 3), false, Vector3(0, 0, 0)}, // stops short
        {Vector3(1, 2, 0), Vector3(5, 6, 0), true, Vector3(0, 0, 0)},  // lies in the plane
        {Vector3(1, 2, 1), Vector3(5, 6, 1), false, Vector3(0, 0, 0)}, // parallel, off the plane
        {Vector3(0, 0, 0), Vector3(0, 0, -4), true, Vector3(0, 0, 0)}, // starts on it
    };
    for (const Case& k : cases)
    {
        Vector3 hit(9, 9, 9);
        EXPECT_EQ(k.hits, TextKitUtilities::SegmentPlaneHit(TextKitSegment3D(k.from, k.to), Vector3(0, 0, 0),
                                                            Vector3(0, 0, 1), hit))
            << k.from.x << "," << k.from.z;
        EXPECT_FLOAT_EQ(k.hit.x, hit.x);
        EXPECT_FLOAT_EQ(k.hit.y, hit.y);
        EXPECT_FLOAT_EQ(k.hit.z, hit.z);
    }

    EXPECT_EQ(u'a', TextKitUtilities::LookupCharB(u'A'));
    EXPECT_EQ(u'z', TextKitUtilities::LookupCharB(u'Z'));
    EXPECT_EQ(u'[', TextKitUtilities::LookupCharB(u'['));
    EXPECT_EQ(u'A', TextKitUtilities::LookupCharA(u'a'));
}
} // namespace
