// Generated at build time: every binding unit's registrar, in the build's
// order. Each registrar registers its unit's native callbacks by name
// (RegisterNativeBinding) and does nothing else.
#include <array>

#include "Runtime/Mono/Scripting/NativeBinding.h"

namespace OrvexEngine
{
void RegisterMathBindings();
void RegisterAnimationCurveBindings();
void RegisterNetworkBindings();
void RegisterEngineObjectBindings();
void RegisterTransformBindings();
} // namespace OrvexEngine

namespace
{
using NativeBindingRegistrar = void (*)();

constexpr std::array<NativeBindingRegistrar, 5> kRegistrars{
    &OrvexEngine::RegisterMathBindings,
    &OrvexEngine::RegisterAnimationCurveBindings,
    &OrvexEngine::RegisterNetworkBindings,
    &OrvexEngine::RegisterEngineObjectBindings,
    &OrvexEngine::RegisterTransformBindings,
};
} // namespace

void RegisterAllNativeBindings()
{
    for (NativeBindingRegistrar registrar : kRegistrars)
        registrar();
}
