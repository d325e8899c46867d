// The GI textures need the object model (class registry, instance IDs). The
// lookup tests make mesh renderers by class name only, so the renderer's unit
// is kept in the program.
#include "Runtime/Camera/MeshRenderer.h"
#include "Testing/ObjectModelTestEnvironment.h"

namespace
{
void (*volatile const s_KeepMeshRenderer)() = &MeshRenderer::RegisterClass;
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
} // namespace
