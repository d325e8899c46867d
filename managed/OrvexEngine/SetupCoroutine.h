#pragma once

// OrvexEngine.SetupCoroutine: the bridge hands a script call by name to
// InvokeMember when it cannot place the argument itself; reflection then
// matches and converts the argument.

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/corlib/String.h"

namespace OrvexEngine
{
class SetupCoroutine : public zembla::Object
{
    ZEMBLA_CLASS(SetupCoroutine, zembla::Object)
public:
    // Calls the target's instance method (public or not) of that name with
    // the argument, or with none when it is null; returns the method's result.
    static zembla::Ref<zembla::Object> InvokeMember(zembla::Ref<zembla::Object> target,
                                                    zembla::Ref<zembla::String> name,
                                                    zembla::Ref<zembla::Object> argument);
};
} // namespace OrvexEngine
