// The colour-space query of the scripts' quality settings
// (QualitySettings.activeColorSpace), which render textures read when they
// are made. Kept apart so that the rest of the quality-settings unit can take
// it over as it is.

#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"

namespace OrvexEngine
{
namespace
{
// -1 before there are player settings, else 0 (gamma) or 1 (linear).
int32_t QualitySettings_Get_Custom_PropActiveColorSpace()
{
    return GetActiveColorSpace();
}

ORVEX_NATIVE_BINDING(QualitySettings_get_activeColorSpace_Signature, int32_t (*)());
} // namespace

void RegisterQualitySettingsColorSpaceBinding()
{
    RegisterNativeBinding<QualitySettings_get_activeColorSpace_Signature>(
        "OrvexEngine.QualitySettings::get_activeColorSpace",
        &QualitySettings_Get_Custom_PropActiveColorSpace);
}

ORVEX_NATIVE_BINDING_UNIT(QualitySettingsColorSpaceBinding);
} // namespace OrvexEngine
