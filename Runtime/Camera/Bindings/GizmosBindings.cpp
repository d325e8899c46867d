// Native side of the scripts' Gizmos: the player draws no gizmos, so every
// call is accepted and has no effect, unless a test has set a recording sink,
// which keeps each shape with the current colour and matrix.

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "managed/OrvexEngine/Gizmos.h"

namespace OrvexEngine
{
namespace
{
// Keeps one shared drawing state for the scripts' gizmo calls: the sink, the current colour and
// the current matrix. The setters change that state whether or not a sink is set, while the draw
// callbacks all go through Record, which combines the state with two vectors into one shape.
// Setting a sink starts the state afresh, so it has to come before the calls that are to be
// recorded.
struct GizmoState
{
    std::vector<GizmoShape>* sink = nullptr;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    Matrix4x4 matrix = Matrix4x4::get_identity();
};

GizmoState& State()
{
    static GizmoState s_State;
    return s_State;
}

void Record(GizmoShape::Kind kind, const Vector3* a, const Vector3* b)
{
    GizmoState& state = State();
    // Without a sink or with either vector missing, nothing is kept.
    if (state.sink == nullptr || a == nullptr || b == nullptr)
        return;
    // Colour and matrix are stored with the shape, so a later set_color affects only shapes drawn
    // after it. The kind tells how to read the vectors: end points for a line, centre and size for
    // both cubes.
    state.sink->push_back(GizmoShape{kind, *a, *b, state.color, state.matrix});
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(Vector3* from, Vector3* to)
{
    Record(GizmoShape::kLine, from, to);
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube(Vector3* center, Vector3* size)
{
    Record(GizmoShape::kWireCube, center, size);
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawCube(Vector3* center, Vector3* size)
{
    Record(GizmoShape::kCube, center, size);
}

void Gizmos_CUSTOM_INTERNAL_set_color(Color* value)
{
    if (value != nullptr)
        State().color = *value;
}

void Gizmos_CUSTOM_INTERNAL_set_matrix(Matrix4x4* value)
{
    if (value != nullptr)
        State().matrix = *value;
}
} // namespace

void SetGizmoRecordingSink(std::vector<GizmoShape>* sink)
{
    GizmoState& state = State();
    // The vector stays the caller's, so it must live until another sink or null is set. Colour and
    // matrix return to white and identity even when the sink is null, so nothing carries over
    // between recordings.
    state.sink = sink;
    state.color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    state.matrix = Matrix4x4::get_identity();
}

void RegisterGizmosBindings()
{
    RegisterNativeBinding<Gizmos_TwoVectors>("OrvexEngine.Gizmos::INTERNAL_CALL_DrawLine",
                                             &Gizmos_CUSTOM_INTERNAL_CALL_DrawLine);
    RegisterNativeBinding<Gizmos_TwoVectors>("OrvexEngine.Gizmos::INTERNAL_CALL_DrawWireCube",
                                             &Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube);
    RegisterNativeBinding<Gizmos_TwoVectors>("OrvexEngine.Gizmos::INTERNAL_CALL_DrawCube",
                                             &Gizmos_CUSTOM_INTERNAL_CALL_DrawCube);
    RegisterNativeBinding<Gizmos_set_color>("OrvexEngine.Gizmos::INTERNAL_set_color",
                                            &Gizmos_CUSTOM_INTERNAL_set_color);
    RegisterNativeBinding<Gizmos_set_matrix>("OrvexEngine.Gizmos::INTERNAL_set_matrix",
                                             &Gizmos_CUSTOM_INTERNAL_set_matrix);
}

ORVEX_NATIVE_BINDING_UNIT(GizmosBindings);
} // namespace OrvexEngine
