// The GI textures need the object model (class registry, instance IDs). The
// lookup tests make mesh renderers by class name only, so the renderer's unit
// is kept in the program.
//
// The GI module starts with the program; the tests make their own managers
// and count the GI label's blocks from zero, so the module's manager is put
// away before the first test (the module's own test starts and stops it).
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Lighting/GI/GIRuntimeModule.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

namespace
{
class GITestEnvironment final : public ObjectModelTestEnvironment
{
public:
    void SetUp() override
    {
        ObjectModelTestEnvironment::SetUp();
        CleanupGIRuntimeModule();
    }
};

[[gnu::used]] void (*volatile const s_KeepMeshRenderer)() = &MeshRenderer::RegisterClass;
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new GITestEnvironment);
} // namespace
