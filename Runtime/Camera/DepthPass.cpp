/*
 * Destroying a pass empties its node list explicitly, before the members themselves go;
 * construction adds nothing beyond the member defaults.
 */
#include "Runtime/Camera/DepthPass.h"

#include "Runtime/Camera/CullResults.h"

DepthPass::DepthPass() = default;
DepthPass::~DepthPass()
{
    m_Nodes.Clear();
}

void RenderDepthPassForNodes(const dynamic_array<VisibleNode>&, Shader*, int32_t, bool, ShaderPassContext&) {}
void RenderDepthPassForQueue(const RenderObjectData*, size_t, Shader*, int32_t, bool, ShaderPassContext&) {}
