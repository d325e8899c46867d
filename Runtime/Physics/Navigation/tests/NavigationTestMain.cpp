#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Physics/Navigation/NavigationManager.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

namespace
{
// The program has no module list: the module registers itself, as
// that list does, before the object model starts up.
const bool s_ModuleInstalled = (SetModuleRegistrations(&RegisterNavigationModule), true);
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
} // namespace
