#pragma once

// Gizmos: debug shapes drawn with a current colour and matrix. The player
// accepts every call and draws nothing; a test may hand the native side a
// recording sink, which then keeps every shape with the colour and matrix
// current when it was drawn.

#include "Platform/Zembla/Object.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "managed/OrvexEngine/Math/Vector.h"

#include <vector>

namespace OrvexEngine
{
ORVEX_NATIVE_BINDING(Gizmos_TwoVectors, void (*)(Vector3*, Vector3*));
ORVEX_NATIVE_BINDING(Gizmos_set_color, void (*)(Color*));
ORVEX_NATIVE_BINDING(Gizmos_set_matrix, void (*)(Matrix4x4*));

// One recorded shape: a line from a to b, or a cube (wire or solid) with
// centre a and size b.
struct GizmoShape
{
    enum Kind
    {
        kLine,
        kWireCube,
        kCube,
    };
    Kind kind;
    Vector3 a;
    Vector3 b;
    Color color;
    Matrix4x4 matrix;
};

// Test only: while a sink is set, every shape drawn is appended to it; null
// stops the recording. The current colour starts white and the matrix at the
// identity, and both are reset when a sink is set.
void SetGizmoRecordingSink(std::vector<GizmoShape>* sink);

class Gizmos : public zembla::Object
{
    ZEMBLA_CLASS(Gizmos, zembla::Object)
public:
    static void DrawLine(Vector3 from, Vector3 to);
    static void DrawWireCube(Vector3 center, Vector3 size);
    static void DrawCube(Vector3 center, Vector3 size);
    static void set_color(Color value);
    static void set_matrix(Matrix4x4 value);
};
} // namespace OrvexEngine
