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
void RegisterDebugBindings();
void RegisterBehaviourBindings();
void RegisterSystemInfoBindings();
void RegisterAssetBundleBindings();
void RegisterGameCenterBindings();
} // namespace OrvexEngine

namespace
{
using NativeBindingRegistrar = void (*)();

constexpr std::array<NativeBindingRegistrar, 8> kRegistrars{
    &OrvexEngine::RegisterMathBindings,
    &OrvexEngine::RegisterAnimationCurveBindings,
    &OrvexEngine::RegisterNetworkBindings,
    &OrvexEngine::RegisterDebugBindings,
    &OrvexEngine::RegisterBehaviourBindings,
    &OrvexEngine::RegisterSystemInfoBindings,
    &OrvexEngine::RegisterAssetBundleBindings,
    &OrvexEngine::RegisterGameCenterBindings,
};
} // namespace

void RegisterAllNativeBindings()
{
    for (NativeBindingRegistrar registrar : kRegistrars)
        registrar();
}
