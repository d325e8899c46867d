#include "managed/OrvexEngine/Debug.h"

#include "Platform/Zembla/BindingSlot.h"

namespace OrvexEngine
{
void DebugLogHandler::Internal_Log(LogType type, zembla::Ref<zembla::String> message, zembla::Ref<Object> context)
{
    static constinit zembla::BindingSlot<DebugLogHandler_Internal_Log::Function> s_Binding{
        "OrvexEngine.DebugLogHandler::Internal_Log(OrvexEngine.LogType,System.String,OrvexEngine.Object)"};
    s_Binding(static_cast<int32_t>(type), message.Get(), context.Get());
}

void Debug::Log(zembla::Ref<zembla::String> message)
{
    DebugLogHandler::Internal_Log(LogType::Log, message, nullptr);
}
} // namespace OrvexEngine
