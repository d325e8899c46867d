#include "Runtime/Mono/Scripting/ManagedStringArray.h"

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

zembla::Array<zembla::Ref<zembla::String>>*
ManagedStringArrayFromStrings(const dynamic_array<EngineString>& texts)
{
    zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> result =
        zembla::Array<zembla::Ref<zembla::String>>::New(static_cast<int32_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        (*result)[static_cast<int32_t>(i)] = zembla::Ref<zembla::String>(reinterpret_cast<zembla::String*>(
            ScriptingStringNewWithLength(texts[i].data(), texts[i].size())));
    return result.Get();
}
