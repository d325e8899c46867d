#include "managed/OrvexEngine/EngineApiString.h"

#include "Platform/Zembla/corlib/CompositeFormat.h"

namespace OrvexEngine
{
zembla::Ref<zembla::String>
EngineApiString::Format(zembla::Ref<zembla::String> format,
                        zembla::Ref<zembla::Array<zembla::Ref<zembla::Object>>> arguments)
{
    return zembla::FormatComposite(format, arguments);
}

zembla::Ref<zembla::String>
EngineApiString::Format(const char* format, zembla::Ref<zembla::Array<zembla::Ref<zembla::Object>>> arguments)
{
    return zembla::FormatComposite(zembla::String::FromUtf8(format), arguments);
}
} // namespace OrvexEngine
