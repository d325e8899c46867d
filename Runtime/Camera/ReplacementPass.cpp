/*
 * Packs draw properties into a 32-bit sort key and defines the order of a replacement pass's
 * entries.
 */
#include "Runtime/Camera/ReplacementPass.h"

#include <cstring>

#include "Runtime/Camera/CullResults.h"

// From the top: 5 bits of subshader, 8 of static batch, 10 of distance, 5 of material ID, 4 zero
// bits. The distance keeps its sign, exponent and first mantissa bit: 1.0 gives 254, 1.5 gives
// 255, 2.0 gives 256.
uint32_t MakePassDrawKey(int subShaderIndex, uint32_t staticBatchKey, float distance, int32_t materialInstanceID)
{
    uint32_t distanceBits;
    std::memcpy(&distanceBits, &distance, sizeof(distanceBits));
    return (static_cast<uint32_t>(subShaderIndex & 0x1F) << 27) | ((staticBatchKey & 0xFFu) << 19) |
           ((distanceBits >> 22) << 9) | ((static_cast<uint32_t>(materialInstanceID) >> 1 & 0x1Fu) << 4);
}

ReplacementPass::ReplacementPass() = default;
ReplacementPass::~ReplacementPass()
{
    m_Nodes.Clear();
}

bool ReplacementPass::EntryLess(const Entry& a, const Entry& b)
{
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.key != b.key)
        return a.key < b.key;
    // Reversed on purpose: the larger extraSortKey comes first.
    return a.extraSortKey > b.extraSortKey;
}

void RenderReplacementPassForNodes(const dynamic_array<VisibleNode>&, Shader*, const char*, ShaderPassContext&) {}
void RenderReplacementPassForQueue(const RenderObjectData*, size_t, Shader*, const char*, ShaderPassContext&)
{
}
