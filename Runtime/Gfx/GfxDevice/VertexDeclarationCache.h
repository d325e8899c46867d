#pragma once

#include <map>

#include "Runtime/Gfx/VertexData/VertexData.h"

// A back end's vertex declaration: made once per distinct channel layout.
class VertexDeclaration
{
public:
    virtual ~VertexDeclaration() = default;
};

// One declaration per distinct layout (byte-wise) for the life of a device.
// Back ends supply creation and destruction. A creation that answers null is
// remembered, so it is not tried again. Used on the device's thread only.
class VertexDeclarationCache
{
public:
    VertexDeclarationCache() = default;
    virtual ~VertexDeclarationCache() = default;
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    VertexDeclaration* GetVertexDecl(const VertexChannelsLayout& layout);
    // Destroys every declaration in key order and empties the cache. Derived
    // caches call it from their destructors.
    void Clear();
    size_t size() const { return m_Declarations.size(); }

protected:
    virtual VertexDeclaration* CreateDeclaration(const VertexChannelsLayout& layout) = 0;
    virtual void DestroyDeclaration(VertexDeclaration* declaration) = 0;

private:
    std::map<VertexChannelsLayout, VertexDeclaration*> m_Declarations;
};
