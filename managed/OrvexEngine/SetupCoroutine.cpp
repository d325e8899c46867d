/*
 * Calls a method on an object by name through reflection, packing the optional argument into an
 * array for the runtime type's InvokeMember.
 */
#include "managed/OrvexEngine/SetupCoroutine.h"

#include "Platform/Zembla/corlib/Reflection.h"

namespace OrvexEngine
{
namespace
{
// Invoke-method, non-public, public and instance.
constexpr int32_t kInvokeMemberFlags = zembla::kBindingInvokeMethod | zembla::kBindingNonPublic |
                                       zembla::kBindingPublic | zembla::kBindingInstance;
// The .NET values add up as 256 + 32 + 16 + 4 = 308; the build stops if one of the constants
// drifts.
static_assert(kInvokeMemberFlags == 308);
} // namespace

zembla::Ref<zembla::Object> SetupCoroutine::InvokeMember(zembla::Ref<zembla::Object> target,
                                                         zembla::Ref<zembla::String> name,
                                                         zembla::Ref<zembla::Object> argument)
{
    zembla::Ref<zembla::Array<zembla::Ref<zembla::Object>>> arguments;
    // A null argument leaves the array null, which means a call without parameters; a one-element
    // array holding null would ask for a method with one parameter.
    if (argument)
    {
        arguments = zembla::Array<zembla::Ref<zembla::Object>>::New(1);
        arguments->Data()[0] = argument;
    }
    zembla::Ref<zembla::SystemType> type = target->GetType();
    return type->InvokeMember(name, kInvokeMemberFlags, nullptr, target, arguments, nullptr, nullptr,
                              nullptr);
}

void ZemblaDescribe(zembla::ClassBuilder<SetupCoroutine>& c)
{
    c.Name("OrvexEngine", "SetupCoroutine").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.Method<&SetupCoroutine::InvokeMember>("InvokeMember",
                                            zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(SetupCoroutine);
} // namespace OrvexEngine
