#pragma once

// Text formatting of the scripting API: the class library's composite
// formatting ("{0}" placeholders) over boxed arguments.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"

namespace OrvexEngine
{
struct EngineApiString
{
    static zembla::Ref<zembla::String>
    Format(zembla::Ref<zembla::String> format,
           zembla::Ref<zembla::Array<zembla::Ref<zembla::Object>>> arguments);
    // The same with a UTF-8 format text.
    static zembla::Ref<zembla::String>
    Format(const char* format, zembla::Ref<zembla::Array<zembla::Ref<zembla::Object>>> arguments);
};
} // namespace OrvexEngine
