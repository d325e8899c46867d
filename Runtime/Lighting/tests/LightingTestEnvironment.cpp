// The lighting tests make textures and transforms: the object model comes up
// once for the program. The scene tests make mesh renderers by class ID only,
// so the renderer's unit is kept in the program.
#include "Runtime/Camera/MeshRenderer.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

namespace
{
// Marked used: an internal constant that nothing reads may be dropped, and
// the unit with it.
[[gnu::used]] void (*volatile const s_KeepMeshRenderer)() = &MeshRenderer::RegisterClass;
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
} // namespace
