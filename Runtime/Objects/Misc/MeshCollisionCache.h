#pragma once

#include <cstdint>

class Mesh;

// The physics module's baked collision data of one mesh, baked on first use
// and released with the mesh. Kind 0 is the triangle kit mesh, kind 1 the
// convex one; the handles are the module's and are only kept and handed out
// here. Without a physics module nothing is baked and handles stay null.
//
// Used on the thread that owns the mesh; no lock.
class MeshCollisionCache
{
public:
    // Collision-usage bits of a mesh.
    enum
    {
        kUsageKind1 = 0x02,
        kUsageKind0 = 0x04,
    };

    MeshCollisionCache();
    ~MeshCollisionCache();
    MeshCollisionCache(const MeshCollisionCache&) = delete;
    MeshCollisionCache& operator=(const MeshCollisionCache&) = delete;

    void* GetOrBakeKind0(Mesh* mesh);
    void* GetOrBakeKind1(Mesh* mesh);
    // Bakes the kinds that the mesh's collision-usage bits ask for and that
    // are not baked yet.
    void BakeForUsage(Mesh* mesh, int32_t collisionUsage);
    // The mesh's geometry changed: baked data, if any, is out of date.
    void MarkDirty();
    bool IsDirty() const { return m_Dirty; }
    void Release();

    MeshCollisionCache& GetCollisionCache() { return *this; }

private:
    void* GetOrBake(void*& handle, Mesh* mesh, int kind);

    // Kept for the mesh's layout; nothing here reads them.
    uint64_t m_Unused[2];
    void* m_Kind1Handle;
    void* m_Kind0Handle;
    bool m_Dirty;
};
