/*
 * Hashes text, converts single characters, and finds which character, word or link of a text lies
 * under or nearest to a screen position. Each public pick has an overload for 3D and for canvas
 * text; both build a Pick, which projects the position onto the text's plane and keeps the
 * local-to-world matrix. Shared helpers then walk the layout records, form world-space boxes and
 * test the point with the geometry functions. The "At" picks give -1 when no box holds the point,
 * while the "Nearest" picks fall back on edge distance. Records are read as they stand, so the
 * text must be laid out before picking.
 */
#include "scripts/TextKit/TextKitUtilities.h"

#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/TextKitUI.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace text_kit
{
using OrvexEngine::Camera;
using OrvexEngine::Transform;
using OrvexEngine::Vector3;
using zembla::Ref;
using zembla::String;

namespace
{
// Multiplies by 33 and then mixes in the next UTF-16 unit, wrapping at 32 bits. With seed 0, "A"
// gives 65 and "AB" gives (65 * 33) ^ 66 = 2083. Null text returns the seed, the same as empty
// text. Any stored hash depends on the seed, the factor and the folding, so changing one of them
// invalidates it.
uint32_t Hash(Ref<String> text, uint32_t seed, bool folded)
{
    uint32_t hash = seed;
    if (text == nullptr)
        return hash;
    for (char16_t unit : text->View())
        hash = (hash * 33u) ^ static_cast<uint32_t>(folded ? TextKitUtilities::LookupCharA(unit) : unit);
    return hash;
}
} // namespace

uint32_t TextKitUtilities::HashText(Ref<String> text)
{
    return Hash(text, 0u, false);
}

// Folds ASCII letters to upper case first, so "Bold" and "bold" hash alike. The seed differs from
// HashText's, so results of the two functions must not be compared with each other, even for text
// already in upper case.
uint32_t TextKitUtilities::HashTextFolded(Ref<String> text)
{
    return Hash(text, 5381u, true);
}

// Upper-cases a to z by subtracting 32 ('a' 97 becomes 'A' 65). Everything else, accented letters
// included, passes unchanged, which keeps the folded hash independent of locale.
char16_t TextKitUtilities::LookupCharA(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

// The reverse direction: A to Z gain 32, so 'Z' 90 becomes 'z' 122, and all other units pass
// unchanged.
char16_t TextKitUtilities::LookupCharB(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

int32_t TextKitUtilities::HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    // Stops at 'e' because 'f' reaches the final return, which gives the same 15. That return also
    // serves every unit that is no hex digit, so a caller that must reject bad input has to check
    // it beforehand.
    if (c >= u'a' && c <= u'e')
        return c - u'a' + 10;
    return 15;
}

// ---- geometry ------------------------------------------------------------------

bool TextKitUtilities::ScreenToPlanePoint(Ref<Transform> transform, Vector3 screenPoint, CameraRef camera,
                                          Vector3& worldPoint)
{
    // Set first, so a ray that misses the plane leaves the zero vector together with the false
    // result.
    worldPoint = Vector3(0.0f, 0.0f, 0.0f);
    // The z of the screen point is ignored in both cases. Without a usable camera, screen x and y
    // are taken directly as world coordinates and the ray starts at z -100 looking forward: (200,
    // 50) meets an unrotated text at z 0 after a distance of 100, at (200, 50, 0).
    const OrvexEngine::Ray ray =
        OrvexEngine::Object::op_Implicit(camera.Get())
            ? camera->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0.0f))
            : OrvexEngine::Ray(Vector3(screenPoint.x, screenPoint.y, -100.0f), Vector3::get_forward());
    // The plane passes through the transform's position with its rotated back direction as normal,
    // so it tilts with the text.
    const OrvexEngine::Plane plane(transform->get_rotation() * Vector3::get_back(),
                                   transform->get_position());
    float distance = 0.0f;
    if (!plane.Raycast(ray, distance))
        return false;
    worldPoint = ray.GetPoint(distance);
    return true;
}

// Takes three consecutive corners of a rectangle and checks that the point's projection falls
// within side ab and within side bc. For a (0,0), b (0,2), c (4,2) and m (1,1), the dot products
// are 2 within 0..4 and 4 within 0..16, so it is inside. Edges count as inside. The fourth corner
// is implied, so the result is exact only for right-angled boxes.
bool TextKitUtilities::PointInQuad(Vector3 m, Vector3 a, Vector3 b, Vector3 c)
{
    const Vector3 ab = b - a;
    const Vector3 am = m - a;
    const Vector3 bc = c - b;
    const Vector3 bm = m - b;
    const float abam = Vector3::Dot(ab, am);
    if (abam < 0.0f || abam > Vector3::Dot(ab, ab))
        return false;
    const float bcbm = Vector3::Dot(bc, bm);
    return bcbm >= 0.0f && bcbm <= Vector3::Dot(bc, bc);
}

// Returns the square of the distance, which is enough for comparing and avoids a square root. For
// a (0,0), b (10,0) and point (4,3), along is -40 and length is 100, so e is (-4,-3) + (4,0) =
// (0,-3) and the result is 9.
float TextKitUtilities::SquaredDistanceToSegment(Vector3 a, Vector3 b, Vector3 point)
{
    const Vector3 n = b - a;
    const Vector3 pa = a - point;
    const float along = Vector3::Dot(n, pa);
    // A positive value means the point lies before a, so a is the nearest point of the segment.
    if (along > 0.0f)
        return Vector3::Dot(pa, pa);
    const Vector3 bp = point - b;
    // The same test at the other end: past b, the distance to b counts.
    if (Vector3::Dot(n, bp) > 0.0f)
        return Vector3::Dot(bp, bp);
    const float length = Vector3::Dot(n, n);
    if (length == 0.0f) // a point, not a segment: its distance, never a division by zero
        return Vector3::Dot(pa, pa);
    const Vector3 e = pa - n * (along / length);
    return Vector3::Dot(e, e);
}

// Solves for the fraction s along the segment at which it crosses the plane through point. From z
// 1 to z -3 with the plane at z 0 and normal (0,0,1), d is -4 and n is -1, so s is 0.25.
bool TextKitUtilities::SegmentPlaneHit(TextKitSegment3D segment, Vector3 point, Vector3 normal, Vector3& hit)
{
    hit = Vector3(0.0f, 0.0f, 0.0f);
    const Vector3 u = segment.point2 - segment.point1;
    const Vector3 w = segment.point1 - point;
    const float d = Vector3::Dot(normal, u);
    const float n = -Vector3::Dot(normal, w);
    // A segment parallel to the plane has no single crossing and would divide by nearly zero. The
    // answer is then whether point1 lies exactly in the plane, and hit stays zero.
    if (std::fabs(d) < OrvexEngine::Mathf::Epsilon)
        return n == 0.0f;
    const float s = n / d;
    // Both ends belong to the segment; a crossing outside 0..1 lies on its extension only.
    if (s < 0.0f || s > 1.0f)
        return false;
    hit = segment.point1 + u * s;
    return true;
}

// ---- picking --------------------------------------------------------------------

namespace
{
// Starting value for minimum searches, and negated for maximum ones, so that the first finite
// value replaces it.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The overflow value for which Hidden also compares pages; with any other overflow the page of a
// character is not looked at.
constexpr int32_t kPageOverflow = 5;

// The counts of the text info bounded by their arrays' lengths.
int32_t Bounded(int32_t count, const void* array, int32_t length)
{
    return array == nullptr ? 0 : std::clamp(count, 0, length);
}

// One pick on a text: the point on its plane and its local-to-world carry.
class Pick
{
public:
    // Holds references to the text and its layout info and a plain pointer to the transform, so a
    // Pick is meant to live only for the duration of one call. The layout info is dereferenced
    // here and must exist.
    Pick(TextKitBase& text, Transform* transform, Vector3 position, Ref<Camera> camera)
        : m_Text(text), m_Info(*text.get_layoutInfo()), m_Transform(transform),
          m_LocalToWorld(m_Transform->get_localToWorldMatrix())
    {
        // The point is used whether or not the ray met the plane.
        TextKitUtilities::ScreenToPlanePoint(Ref<Transform>(m_Transform), position, camera, m_Point);
        m_CharacterCount = Bounded(m_Info.characterCount, m_Info.characters.Get(),
                                   m_Info.characters == nullptr ? 0 : m_Info.characters->Length());
    }

    // The transform's local-to-world matrix, read once per pick.
    Vector3 World(float x, float y) const { return m_LocalToWorld.MultiplyPoint3x4(Vector3(x, y, 0.0f)); }
    // Keeps the local z, whereas the overload taking x and y places the point at local z 0.
    Vector3 World(Vector3 local) const { return m_LocalToWorld.MultiplyPoint3x4(local); }
    bool Holds(Vector3 bl, Vector3 tl, Vector3 tr) const
    {
        return TextKitUtilities::PointInQuad(m_Point, bl, tl, tr);
    }
    // The smallest squared distance to the four sides, with the corners given in order around the
    // box. A point inside also gets a positive distance to the nearest side, so callers test Holds
    // before they compare distances.
    float EdgeDistance(Vector3 bl, Vector3 tl, Vector3 tr, Vector3 br) const
    {
        const float left = TextKitUtilities::SquaredDistanceToSegment(bl, tl, m_Point);
        const float top = TextKitUtilities::SquaredDistanceToSegment(tl, tr, m_Point);
        const float right = TextKitUtilities::SquaredDistanceToSegment(tr, br, m_Point);
        const float bottom = TextKitUtilities::SquaredDistanceToSegment(br, bl, m_Point);
        return std::min(std::min(left, top), std::min(right, bottom));
    }

    // Does no clamping itself: the index must lie below CharacterCount, which the loops here
    // ensure.
    const TextKitCharacterRecord& Character(int32_t index) const { return (*m_Info.characters)[index]; }
    int32_t CharacterCount() const { return m_CharacterCount; }
    int32_t WordCount() const
    {
        return Bounded(m_Info.wordCount, m_Info.words.Get(),
                       m_Info.words == nullptr ? 0 : m_Info.words->Length());
    }
    int32_t LinkCount() const
    {
        return Bounded(m_Info.linkCount, m_Info.links.Get(),
                       m_Info.links == nullptr ? 0 : m_Info.links->Length());
    }
    const TextKitWordRecord& Word(int32_t index) const { return (*m_Info.words)[index]; }
    const TextKitLinkRecord& Link(int32_t index) const { return (*m_Info.links)[index]; }

    // Past the text's visible character or line limits, or off the shown page.
    bool Hidden(int32_t index, const TextKitCharacterRecord& c) const
    {
        // Pages in the records count from 0 while the shown page counts from 1, so a character
        // with page 0 belongs to shown page 1.
        return index > m_Text.m_visibleCharacterLimit || c.line > m_Text.m_visibleLineLimit ||
               (m_Text.m_overflow == kPageOverflow && c.page + 1 != m_Text.m_shownPage);
    }

    // The characters first .. first + count - 1 (those within the records)
    // as boxes, one per line: a box opens at the first character that may
    // open one and closes at the run's last character or before a change of
    // line. Each box goes to test (bl, tl, tr, br in world space); true from
    // test stops the walk and is returned. With gathered, a box spans the
    // highest ascender and lowest descender since the previous box; else its
    // left corners take the opening character's and its right corners the
    // closing character's.
    template <class MayOpen, class Test>
    bool Boxes(int32_t first, int32_t count, bool gathered, MayOpen mayOpen, Test test)
    {
        bool open = false;
        float left = 0.0f;
        float openAscender = 0.0f;
        float openDescender = 0.0f;
        float maxAscender = -kInfinity;
        float minDescender = kInfinity;
        // A run starting before 0 loses its leading part but keeps its end: first -2 with count 5
        // covers characters 0 to 2.
        const int32_t begin = std::max(first, 0);
        // The sum is formed in 64 bits because first + count could overflow 32 bits; the character
        // count then limits it, so the narrowing cast loses nothing.
        const int32_t end =
            static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(first) + count, m_CharacterCount));
        for (int32_t index = begin; index < end; ++index)
        {
            const TextKitCharacterRecord& c = Character(index);
            // Gathered before the opening test, so characters that may not open a box still widen
            // its vertical extent when they stand ahead of the opening one.
            maxAscender = std::max(maxAscender, c.ascender);
            minDescender = std::min(minDescender, c.descender);
            // Asked only while no box is open. Once one is open, later characters extend it even
            // if they could not have opened it themselves.
            if (!open && mayOpen(index, c))
            {
                open = true;
                left = c.bottomLeft.x;
                openAscender = c.ascender;
                openDescender = c.descender;
            }
            if (!open)
                continue;
            // Tested before the next character is read, so the walk does not look past the run.
            // For characters 3 to 7 with a new line starting at 6, boxes close at 5 and at 7.
            const bool last = index == end - 1;
            if (!last && Character(index + 1).line == c.line)
                continue;
            const float right = c.topRight.x;
            // With ascenders 8 and 10, a gathered box has its top at 10 on both sides; otherwise
            // the left top is at 8 and the right top at 10, which gives a slanted edge.
            const Vector3 bl = World(left, gathered ? minDescender : openDescender);
            const Vector3 tl = World(left, gathered ? maxAscender : openAscender);
            const Vector3 tr = World(right, gathered ? maxAscender : c.ascender);
            const Vector3 br = World(right, gathered ? minDescender : c.descender);
            // Reset before the test, so each further line must open its own box and starts with a
            // fresh extent.
            open = false;
            maxAscender = -kInfinity;
            minDescender = kInfinity;
            if (test(bl, tl, tr, br))
                return true;
        }
        return false;
    }

    // The nearest of the runs (each word or link): -1 when the point is in a
    // box of run found (found set), else the nearest run, 0 when none.
    template <class Run> int32_t NearestRun(int32_t runs, bool useHidden, Run run)
    {
        float best = kInfinity;
        int32_t nearest = 0;
        for (int32_t r = 0; r < runs; ++r)
        {
            int32_t first = 0;
            int32_t count = 0;
            run(r, first, count);
            Vector3 corners[4] = {};
            bool inside = false;
            // The returned value is not needed, because the test callback stores the same answer
            // in inside.
            Boxes(
                first, count, false,
                [&](int32_t index, const TextKitCharacterRecord& c)
                { return !useHidden || !Hidden(index, c); },
                [&](Vector3 bl, Vector3 tl, Vector3 tr, Vector3 br)
                {
                    corners[0] = bl;
                    corners[1] = tl;
                    corners[2] = tr;
                    corners[3] = br;
                    inside = Holds(bl, tl, tr);
                    return inside;
                });
            if (inside)
                return r;
            const float distance = EdgeDistance(corners[0], corners[1], corners[2], corners[3]);
            // The strict comparison lets the lower index win when two runs are equally far away.
            if (distance < best)
            {
                best = distance;
                nearest = r;
            }
        }
        return nearest;
    }

    // The first run with a box holding the point; -1 when none.
    template <class Run> int32_t RunAt(int32_t runs, bool useHidden, bool gathered, Run run)
    {
        for (int32_t r = 0; r < runs; ++r)
        {
            int32_t first = 0;
            int32_t count = 0;
            run(r, first, count);
            if (Boxes(
                    first, count, gathered,
                    [&](int32_t index, const TextKitCharacterRecord& c)
                    { return !useHidden || !Hidden(index, c); },
                    [&](Vector3 bl, Vector3 tl, Vector3 tr, Vector3) { return Holds(bl, tl, tr); }))
                return r;
        }
        return -1;
    }

    // Words store their extent as first character and length, in the form Boxes expects; values
    // reaching beyond the records are cut there.
    void WordRun(int32_t w, int32_t& first, int32_t& count) const
    {
        first = Word(w).firstCharacter;
        count = Word(w).characterCount;
    }
    // Links supply the same pair from their text start and length, so the link's displayed text is
    // what is hit.
    void LinkRun(int32_t l, int32_t& first, int32_t& count) const
    {
        first = Link(l).textStart;
        count = Link(l).textLength;
    }

private:
    TextKitBase& m_Text;
    TextKitTextInfo& m_Info;
    Transform* m_Transform;
    // Initialised from m_Transform, so it has to stay declared after it: members are initialised
    // in declaration order, whatever the initialiser list says.
    OrvexEngine::Matrix4x4 m_LocalToWorld;
    // In world space, like the corners made by World, so the two can be compared directly.
    Vector3 m_Point;
    int32_t m_CharacterCount = 0;
};

// The six picks over a prepared pick, shared by both texts' overloads.
int32_t FirstCharacter(Pick& pick, bool visibleOnly)
{
    for (int32_t i = 0; i < pick.CharacterCount(); ++i)
    {
        const TextKitCharacterRecord& c = pick.Character(i);
        if (visibleOnly && !c.visible)
            continue;
        if (pick.Holds(pick.World(c.bottomLeft), pick.World(c.bottomLeft.x, c.topRight.y),
                       pick.World(c.topRight)))
            return i;
    }
    return -1;
}

// An exact hit returns at once, even if an earlier character was already recorded as nearest. With
// no characters, or with visibleOnly and none visible, the result is 0, which looks the same as a
// match on character 0.
int32_t NearestCharacterOf(Pick& pick, bool visibleOnly)
{
    float best = kInfinity;
    int32_t nearest = 0;
    for (int32_t i = 0; i < pick.CharacterCount(); ++i)
    {
        const TextKitCharacterRecord& c = pick.Character(i);
        if (visibleOnly && !c.visible)
            continue;
        const Vector3 bl = pick.World(c.bottomLeft);
        const Vector3 tl = pick.World(c.bottomLeft.x, c.topRight.y);
        const Vector3 tr = pick.World(c.topRight);
        const Vector3 br = pick.World(c.topRight.x, c.bottomLeft.y);
        if (pick.Holds(bl, tl, tr))
            return i;
        const float distance = pick.EdgeDistance(bl, tl, tr, br);
        if (distance < best)
        {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

// Words skip hidden characters when opening a box and use the gathered height, so a word of mixed
// glyph heights is hit over its full line extent.
int32_t FirstWord(Pick& pick)
{
    return pick.RunAt(pick.WordCount(), true, true,
                      [&](int32_t w, int32_t& first, int32_t& count) { pick.WordRun(w, first, count); });
}

// Applies the same hidden rule as FirstWord but not the gathered height: NearestRun takes the box
// corners from the opening and closing characters.
int32_t NearestWordOf(Pick& pick)
{
    return pick.NearestRun(pick.WordCount(), true,
                           [&](int32_t w, int32_t& first, int32_t& count) { pick.WordRun(w, first, count); });
}

// Links differ from words on both settings: hidden characters may open a box, and its corners come
// from the opening and closing characters alone.
int32_t FirstLink(Pick& pick)
{
    return pick.RunAt(pick.LinkCount(), false, false,
                      [&](int32_t l, int32_t& first, int32_t& count) { pick.LinkRun(l, first, count); });
}

int32_t NearestLinkOf(Pick& pick)
{
    return pick.NearestRun(pick.LinkCount(), false,
                           [&](int32_t l, int32_t& first, int32_t& count) { pick.LinkRun(l, first, count); });
}

// A 3D text picks in the space of its transform, a UI text in that of its
// rect transform.
Pick PickOn(TextKit3D& text, Vector3 position, Ref<Camera> camera)
{
    return Pick(text, text.get_transform(), position, camera);
}
Pick PickOn(TextKitUI& text, Vector3 position, Ref<Camera> camera)
{
    return Pick(text, text.get_rectTransform().Get(), position, camera);
}
} // namespace

// The text is dereferenced at once, so it must be set. The result indexes the layout info's
// character records, or is -1 when no character holds the point.
int32_t TextKitUtilities::CharacterAt(Ref<TextKit3D> text, Vector3 position, CameraRef camera,
                                      bool visibleOnly)
{
    Pick pick = PickOn(*text, position, camera);
    return FirstCharacter(pick, visibleOnly);
}

int32_t TextKitUtilities::NearestCharacter(Ref<TextKit3D> text, Vector3 position, CameraRef camera,
                                           bool visibleOnly)
{
    Pick pick = PickOn(*text, position, camera);
    return NearestCharacterOf(pick, visibleOnly);
}

int32_t TextKitUtilities::WordAt(Ref<TextKit3D> text, Vector3 position, CameraRef camera)
{
    Pick pick = PickOn(*text, position, camera);
    return FirstWord(pick);
}

int32_t TextKitUtilities::NearestWord(Ref<TextKit3D> text, Vector3 position, CameraRef camera)
{
    Pick pick = PickOn(*text, position, camera);
    return NearestWordOf(pick);
}

// The result indexes the link records, not the characters; -1 means that no link lies under the
// position.
int32_t TextKitUtilities::LinkAt(Ref<TextKit3D> text, Vector3 position, CameraRef camera)
{
    Pick pick = PickOn(*text, position, camera);
    return FirstLink(pick);
}

int32_t TextKitUtilities::NearestLink(Ref<TextKit3D> text, Vector3 position, CameraRef camera)
{
    Pick pick = PickOn(*text, position, camera);
    return NearestLinkOf(pick);
}

// For a canvas text drawn without a camera, pass an empty one: ScreenToPlanePoint then reads
// screen coordinates as world coordinates.
int32_t TextKitUtilities::CharacterAt(Ref<TextKitUI> text, Vector3 position, CameraRef camera,
                                      bool visibleOnly)
{
    Pick pick = PickOn(*text, position, camera);
    return FirstCharacter(pick, visibleOnly);
}

int32_t TextKitUtilities::NearestCharacter(Ref<TextKitUI> text, Vector3 position, CameraRef camera,
                                           bool visibleOnly)
{
    Pick pick = PickOn(*text, position, camera);
    return NearestCharacterOf(pick, visibleOnly);
}

int32_t TextKitUtilities::WordAt(Ref<TextKitUI> text, Vector3 position, CameraRef camera)
{
    Pick pick = PickOn(*text, position, camera);
    return FirstWord(pick);
}

int32_t TextKitUtilities::NearestWord(Ref<TextKitUI> text, Vector3 position, CameraRef camera)
{
    Pick pick = PickOn(*text, position, camera);
    return NearestWordOf(pick);
}

int32_t TextKitUtilities::LinkAt(Ref<TextKitUI> text, Vector3 position, CameraRef camera)
{
    Pick pick = PickOn(*text, position, camera);
    return FirstLink(pick);
}

int32_t TextKitUtilities::NearestLink(Ref<TextKitUI> text, Vector3 position, CameraRef camera)
{
    Pick pick = PickOn(*text, position, camera);
    return NearestLinkOf(pick);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitUtilities>& c)
{
    // Abstract together with sealed is how type metadata expresses a static class: it can be
    // neither instantiated nor derived from.
    c.Name("", "TextKitUtilities")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract | zembla::kTypeAttrSealed);
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Method<&TextKitUtilities::HashText>("HashText", kStatic);
    c.Method<&TextKitUtilities::HashTextFolded>("HashTextFolded", kStatic);
    c.Method<&TextKitUtilities::LookupCharA>("LookupCharA", kStatic);
    c.Method<&TextKitUtilities::LookupCharB>("LookupCharB", kStatic);
    c.Method<&TextKitUtilities::HexDigitValue>("HexDigitValue", kStatic);
    using U = TextKitUtilities;
    using Camera3 = U::CameraRef;
    // Both texts' picks, by their own overloads.
    c.Method<static_cast<int32_t (*)(Ref<TextKit3D>, Vector3, Camera3, bool)>(&U::CharacterAt)>("CharacterAt",
                                                                                                kStatic);
    c.Method<static_cast<int32_t (*)(Ref<TextKitUI>, Vector3, Camera3, bool)>(&U::CharacterAt)>("CharacterAt",
                                                                                                kStatic);
    c.Method<static_cast<int32_t (*)(Ref<TextKit3D>, Vector3, Camera3, bool)>(&U::NearestCharacter)>(
        "NearestCharacter", kStatic);
    c.Method<static_cast<int32_t (*)(Ref<TextKitUI>, Vector3, Camera3, bool)>(&U::NearestCharacter)>(
        "NearestCharacter", kStatic);
    c.Method<static_cast<int32_t (*)(Ref<TextKit3D>, Vector3, Camera3)>(&U::WordAt)>("WordAt", kStatic);
    c.Method<static_cast<int32_t (*)(Ref<TextKitUI>, Vector3, Camera3)>(&U::WordAt)>("WordAt", kStatic);
    c.Method<static_cast<int32_t (*)(Ref<TextKit3D>, Vector3, Camera3)>(&U::NearestWord)>("NearestWord",
                                                                                          kStatic);
    c.Method<static_cast<int32_t (*)(Ref<TextKitUI>, Vector3, Camera3)>(&U::NearestWord)>("NearestWord",
                                                                                          kStatic);
    c.Method<static_cast<int32_t (*)(Ref<TextKit3D>, Vector3, Camera3)>(&U::LinkAt)>("LinkAt", kStatic);
    c.Method<static_cast<int32_t (*)(Ref<TextKitUI>, Vector3, Camera3)>(&U::LinkAt)>("LinkAt", kStatic);
    c.Method<static_cast<int32_t (*)(Ref<TextKit3D>, Vector3, Camera3)>(&U::NearestLink)>("NearestLink",
                                                                                          kStatic);
    c.Method<static_cast<int32_t (*)(Ref<TextKitUI>, Vector3, Camera3)>(&U::NearestLink)>("NearestLink",
                                                                                          kStatic);
    c.Method<&TextKitUtilities::ScreenToPlanePoint>("ScreenToPlanePoint", kStatic);
    c.Method<&TextKitUtilities::PointInQuad>("PointInQuad", kStatic);
    c.Method<&TextKitUtilities::SquaredDistanceToSegment>("SquaredDistanceToSegment", kStatic);
    c.Method<&TextKitUtilities::SegmentPlaneHit>("SegmentPlaneHit", kStatic);
}

ZEMBLA_REGISTER(TextKitUtilities);
} // namespace text_kit
