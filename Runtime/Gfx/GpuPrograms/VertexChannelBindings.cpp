/*
 * Records which mesh channel feeds each shader input and maps channel names from shader text to
 * the channel numbers Bind takes.
 */
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"

#include <cstring>

void VertexChannelBindings::Clear()
{
    targetMask = 0;
    sourceMask = 0;
    // Filling every byte with 0xFF makes each int8_t entry -1, meaning no source.
    std::memset(sourceForTarget, -1, sizeof(sourceForTarget));
}

void VertexChannelBindings::Bind(int sourceChannel, int target)
{
    if (target != -1)
    {
        sourceForTarget[target] = static_cast<int8_t>(sourceChannel);
        targetMask |= 1u << target;
    }
    // Runs for target -1 too, so a channel can be required without feeding an input.
    sourceMask |= 1u << sourceChannel;
}

int GetShaderChannelFromName(const EngineString& name)
{
    static const char* const kNames[kVertexChannelCount] = {"VERTEX",    "NORMAL",    "COLOR",     "TEXCOORD",
                                                            "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};
    EngineString upper(name);
    for (size_t i = 0; i < upper.size(); ++i)
    {
        char c = upper[i];
        if (c >= 'a' && c <= 'z')
            upper[i] = static_cast<char>(c - 'a' + 'A');
    }
    // Whole names must match: "texcoord1" gives 4, "TEXCOORD0" gives -1.
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
        if (std::strcmp(upper.c_str(), kNames[channel]) == 0)
            return channel;
    return -1;
}
