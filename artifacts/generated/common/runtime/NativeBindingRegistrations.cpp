// Generated at build time: every binding unit's registrar, in the build's
// order. Each registrar registers its unit's native callbacks by name
// (RegisterNativeBinding) and does nothing else. No binding unit is linked
// into this build yet.
#include <array>

#include "Runtime/Mono/Scripting/NativeBinding.h"

namespace
{
using NativeBindingRegistrar = void (*)();

constexpr std::array<NativeBindingRegistrar, 0> kRegistrars{};
} // namespace

void RegisterAllNativeBindings()
{
    for (NativeBindingRegistrar registrar : kRegistrars)
        registrar();
}
