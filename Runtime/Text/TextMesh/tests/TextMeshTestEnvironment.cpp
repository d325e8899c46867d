// The text meshes need the object model; the Font class's start-up starts
// FreeType. The renderer and the mesh are made by class name here, so their
// units are kept in the program.
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

namespace
{
[[gnu::used]] void (*volatile const s_KeepMeshRenderer)() = &MeshRenderer::RegisterClass;
[[gnu::used]] void (*volatile const s_KeepMesh)() = &Mesh::RegisterClass;
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
} // namespace
