// Generated at build time: the registration of every linked optional module,
// in the build's module order. No optional module is linked into this build.
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"

namespace
{
void InitModuleRegistrations()
{
}

// The object model runs the list on its first module start-up; it cannot name
// this unit, which builds above every module.
const bool s_Installed = (SetModuleRegistrations(&InitModuleRegistrations), true);
} // namespace
