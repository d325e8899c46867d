#pragma once

#include <cstdint>

#include "Runtime/Animation/Kinetra/Clip/ClipMuscle.h"

// The fixed table of the 155 human curve names (motion and root transforms,
// goals, body muscles, fingers, translation degrees of freedom). A name's row
// is its slot of ClipMuscleConstant::m_IndexArray; its CRC-32 is how a curve
// binding finds the row.

namespace kinetra
{
constexpr uint32_t kHumanCurveNameCapacity = 128;

// Fills the name table, computes the IDs and orders the (row, ID) pairs by
// ID. Done once at start-up, before any clip is bound; calling it again
// rebuilds the same tables.
void BuildHumanCurveNames();
// The row of the name with the ID, or -1.
int32_t FindHumanCurveIndex(uint32_t id);
// The name of a row (empty before the tables are built, null outside 0 .. 154).
const char* GetHumanCurveName(uint32_t row);
} // namespace kinetra
