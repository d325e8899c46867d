// Generated at build time: the registration of every linked optional module,
// in the build's module order. No optional module is linked into this build.
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"

void InitModuleRegistrations()
{
}
