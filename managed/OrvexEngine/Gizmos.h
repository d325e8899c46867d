#pragma once

// Gizmos: debug shapes drawn with a current colour and matrix. The player
// accepts every call and draws nothing.

#include "Platform/Zembla/Object.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "managed/OrvexEngine/Math/Vector.h"

namespace OrvexEngine
{
ORVEX_NATIVE_BINDING(Gizmos_TwoVectors, void (*)(Vector3*, Vector3*));
ORVEX_NATIVE_BINDING(Gizmos_set_color, void (*)(Color*));
ORVEX_NATIVE_BINDING(Gizmos_set_matrix, void (*)(Matrix4x4*));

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
