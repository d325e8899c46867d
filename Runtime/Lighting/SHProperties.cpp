/*
 * Packs an object's lighting coefficients into builtin shader vectors of the device, through slots
 * looked up by name once and shared by later calls.
 */
#include "Runtime/Lighting/SHProperties.h"

#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"

namespace
{
struct SHVectorSlots
{
    int shA[3] = {FindBuiltinVectorParamSlot("orvex_SHAr"), FindBuiltinVectorParamSlot("orvex_SHAg"),
                  FindBuiltinVectorParamSlot("orvex_SHAb")};
    int shB[3] = {FindBuiltinVectorParamSlot("orvex_SHBr"), FindBuiltinVectorParamSlot("orvex_SHBg"),
                  FindBuiltinVectorParamSlot("orvex_SHBb")};
    int shC = FindBuiltinVectorParamSlot("orvex_SHC");
};

const SHVectorSlots& Slots()
{
    // Built on the first call, so applying many objects does not repeat the name lookups.
    static const SHVectorSlots s_Slots;
    return s_Slots;
}

void SetBuiltinVector(GfxDevice& device, int slot, const Vector4f& value)
{
    // A negative slot would index before the array, so its vector is skipped.
    if (slot >= 0)
        device.GetBuiltinParamValues().vectors[slot] = value;
}
} // namespace

void SHProperties::Apply(GfxDevice& device) const
{
    const SHVectorSlots& slots = Slots();
    for (int c = 0; c < 3; ++c)
    {
        // Channels lie end to end: green (c = 1) starts at 9, so its k[8] is coefficients[17].
        const float* k = coefficients + 9 * c;
        // k[6] scales 3z² - 1: the -1 joins the constant here, the 3 goes into shB.
        SetBuiltinVector(device, slots.shA[c], Vector4f(k[3], k[1], k[2], k[0] - k[6]));
        SetBuiltinVector(device, slots.shB[c], Vector4f(k[4], k[5], 3.0f * k[6], k[7]));
    }
    SetBuiltinVector(device, slots.shC, Vector4f(coefficients[8], coefficients[17], coefficients[26], 1.0f));
}
