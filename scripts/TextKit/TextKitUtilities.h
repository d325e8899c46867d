#pragma once

// TextKitUtilities: the kit's shared text helpers. The name hash keys the
// per-object caches of fonts and materials and the values of tag attributes;
// the folded form hashes a name with its letters in upper case, for keys that
// ignore case.
//
// Picking turns a screen position into the index of the character, word or
// link of a text under it or nearest to it, from the records the text's last
// layout pass left in its text info. The records are in the text's local
// space and are carried to world space through the text's transform; the
// screen position (x and y) is carried onto the text's plane through the
// camera (none: a ray straight into the screen from z -100). Loops are
// bounded by the smaller of each count and its array's length, so a count
// older than its arrays reads nothing past their ends. They allocate nothing.

#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "scripts/TextKit/TextKitLayoutRecords.h"

#include <cstdint>

namespace OrvexEngine
{
class Camera;
class Transform;
} // namespace OrvexEngine

namespace text_kit
{
class TextKit3D;
class TextKitUI;

class TextKitUtilities : public zembla::Object
{
    ZEMBLA_CLASS(TextKitUtilities, zembla::Object)
public:
    using Vector3 = OrvexEngine::Vector3;
    using CameraRef = zembla::Ref<OrvexEngine::Camera>;

    // h = (h * 33) ^ unit over the UTF-16 units, from 0, wrapping at 32 bits;
    // 0 for a null or empty text.
    static uint32_t HashText(zembla::Ref<zembla::String> text);
    // The same from 5381 over LookupCharA of each unit.
    static uint32_t HashTextFolded(zembla::Ref<zembla::String> text);
    // The upper-case letter of an ASCII lower-case one; any other unit as it is.
    static char16_t LookupCharA(char16_t c);
    // The lower-case letter of an ASCII upper-case one; any other unit as it is.
    static char16_t LookupCharB(char16_t c);
    // 0-9 for '0'-'9', 10-15 for 'A'-'F' and 'a'-'e'; any other unit 15.
    static int32_t HexDigitValue(char16_t c);

    // ---- picking ----
    // Each pick exists for the 3D text (in the space of its transform) and
    // for the UI text (in the space of its rect transform), alike otherwise.
    // The first character whose quad holds the point (with visibleOnly, of
    // the visible ones); -1 when none.
    static int32_t CharacterAt(zembla::Ref<TextKit3D> text, Vector3 position, CameraRef camera,
                               bool visibleOnly);
    // The same, else the character whose quad edges are nearest (ties keep
    // the earlier one); 0 when there is none.
    static int32_t NearestCharacter(zembla::Ref<TextKit3D> text, Vector3 position, CameraRef camera,
                                    bool visibleOnly);
    // The first word with a box (one per line it spans, from its shown
    // characters) holding the point; -1 when none.
    static int32_t WordAt(zembla::Ref<TextKit3D> text, Vector3 position, CameraRef camera);
    // The same, else the nearest word; 0 when there is none.
    static int32_t NearestWord(zembla::Ref<TextKit3D> text, Vector3 position, CameraRef camera);
    // The first link with a box holding the point (every linked character
    // counts, shown or not); -1 when none.
    static int32_t LinkAt(zembla::Ref<TextKit3D> text, Vector3 position, CameraRef camera);
    // The same, else the nearest link; 0 when there is none.
    static int32_t NearestLink(zembla::Ref<TextKit3D> text, Vector3 position, CameraRef camera);
    static int32_t CharacterAt(zembla::Ref<TextKitUI> text, Vector3 position, CameraRef camera,
                               bool visibleOnly);
    static int32_t NearestCharacter(zembla::Ref<TextKitUI> text, Vector3 position, CameraRef camera,
                                    bool visibleOnly);
    static int32_t WordAt(zembla::Ref<TextKitUI> text, Vector3 position, CameraRef camera);
    static int32_t NearestWord(zembla::Ref<TextKitUI> text, Vector3 position, CameraRef camera);
    static int32_t LinkAt(zembla::Ref<TextKitUI> text, Vector3 position, CameraRef camera);
    static int32_t NearestLink(zembla::Ref<TextKitUI> text, Vector3 position, CameraRef camera);

    // ---- geometry ----
    // The screen point's ray on the plane of the transform (its rotated -z
    // through its position): true with the hit, else false and (0, 0, 0).
    static bool ScreenToPlanePoint(zembla::Ref<OrvexEngine::Transform> transform, Vector3 screenPoint,
                                   CameraRef camera, Vector3& worldPoint);
    // Whether m lies in the parallelogram of corners a, b, c (edges inclusive).
    static bool PointInQuad(Vector3 m, Vector3 a, Vector3 b, Vector3 c);
    // The squared distance from the point to the segment a-b; to a when the
    // segment has no length.
    static float SquaredDistanceToSegment(Vector3 a, Vector3 b, Vector3 point);
    // Whether the segment meets the plane through point with that normal:
    // the hit, or (0, 0, 0) for a miss or a segment lying in the plane
    // (which counts as a hit).
    static bool SegmentPlaneHit(TextKitSegment3D segment, Vector3 point, Vector3 normal, Vector3& hit);
};
} // namespace text_kit
