#include "Runtime/Mono/Scripting/LastSetPassRecord.h"

namespace
{
LastSetPassRecord s_LastSetPass;
}

LastSetPassRecord& GetLastSetPassRecord()
{
    return s_LastSetPass;
}
