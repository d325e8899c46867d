// Generated at build time: the registration of every linked optional module,
// in the build's module order. Modules build above the object model, so each
// installs its registration into its row from its own library; a module that
// is not linked leaves its row empty.
#include <cstring>

#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"

namespace
{
struct ModuleRow
{
    const char* name;
    ModuleRegistration registration;
};

// Constant-initialised, so installing works from any static initialiser.
ModuleRow s_Modules[] = {
    {"Physics2D", nullptr},
};
} // namespace

bool InstallModuleRegistration(const char* name, ModuleRegistration registration)
{
    for (ModuleRow& row : s_Modules)
    {
        if (std::strcmp(row.name, name) == 0)
        {
            row.registration = registration;
            return true;
        }
    }
    return false;
}

void InitModuleRegistrations()
{
    for (const ModuleRow& row : s_Modules)
    {
        if (row.registration != nullptr)
            row.registration();
    }
}
