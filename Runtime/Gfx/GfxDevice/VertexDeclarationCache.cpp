/*
 * Looks a layout up in the map and asks the back end for a declaration only on a miss.
 */
#include "Runtime/Gfx/GfxDevice/VertexDeclarationCache.h"

VertexDeclaration* VertexDeclarationCache::GetVertexDecl(const VertexChannelsLayout& layout)
{
    auto found = m_Declarations.find(layout);
    if (found != m_Declarations.end())
        return found->second;
    VertexDeclaration* created = CreateDeclaration(layout);
    m_Declarations.emplace(layout, created);
    return created;
}

void VertexDeclarationCache::Clear()
{
    // Remembered null results are passed on too, so DestroyDeclaration has to accept null.
    for (auto& entry : m_Declarations)
        DestroyDeclaration(entry.second);
    m_Declarations.clear();
}
