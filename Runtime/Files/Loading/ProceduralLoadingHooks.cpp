#include "Runtime/Files/Loading/ProceduralLoadingHooks.h"

ProceduralLoadingHooks& GetProceduralLoadingHooks()
{
    static ProceduralLoadingHooks hooks;
    return hooks;
}
