// Native side of script logging: every managed log call reaches the engine's
// log sink here.

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "managed/OrvexEngine/Debug.h"

namespace OrvexEngine
{
namespace
{
// Script log calls are turned into one ReportLogMessage call each, with the managed log type
// translated to the sink's mode bits by LogTypeToMode.
uint32_t LogTypeToMode(int32_t type)
{
    switch (type)
    {
    case 0:
        return 0x4100;
    case 2:
        return 0x4200;
    case 3:
        return 0x4400;
    case 4:
        return 0x24000;
    // Type 1 and any unlisted value land here. Every result carries 0x4000 plus one bit that tells
    // the cases apart.
    default:
        return 0x204000;
    }
}

void DebugLogHandler_CUSTOM_Internal_Log(int32_t type, zembla::String* message, Object* context)
{
    const EngineString text = ScriptingStringToCpp(message);
    // A message logged without a context object is reported with instance ID 0.
    ReportLogMessage(text.c_str(), 0, "artifacts/generated/common/runtime/OrvexEngineDebugBindings.gen", 37,
                     LogTypeToMode(type), context != nullptr ? context->m_InstanceID : 0);
}
} // namespace

void RegisterDebugBindings()
{
    RegisterNativeBinding<DebugLogHandler_Internal_Log>("OrvexEngine.DebugLogHandler::Internal_Log",
                                                        &DebugLogHandler_CUSTOM_Internal_Log);
}
} // namespace OrvexEngine
