#pragma once

#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"

enum
{
    kVertexChannelCount = 8,
    kMaxVertexShaderInputs = 28,
};

// Which mesh channel feeds which shader input of a program or pass. Mesh
// channels: 0 position, 1 normal, 2 colour, 3 to 6 texture coordinates 0 to
// 3, 7 tangent. The source mask is the channel mask a pass needs of a mesh.
struct VertexChannelBindings
{
    uint32_t targetMask = 0;
    uint32_t sourceMask = 0;
    int8_t sourceForTarget[kMaxVertexShaderInputs];

    VertexChannelBindings() { Clear(); }

    void Clear();
    // Feeds shader input `target` from `sourceChannel` (target -1 only marks
    // the channel as used). The caller keeps target in -1..27 and the source
    // channel in 0..31.
    void Bind(int sourceChannel, int target);

    bool operator==(const VertexChannelBindings&) const = default;
};

// The channel number of a channel name of the shader text ("VERTEX",
// "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1" to "TEXCOORD3", "TANGENT", in
// any case), or -1.
int GetShaderChannelFromName(const EngineString& name);
