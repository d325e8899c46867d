/*
 * Cooks a mesh's two kinds of collision data on first request and keeps one handle for each until
 * Release or destruction.
 */
#include "Runtime/Objects/Misc/MeshCollisionCache.h"

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

MeshCollisionCache::MeshCollisionCache()
    : m_Unused{0, 0}, m_Kind1Handle(nullptr), m_Kind0Handle(nullptr), m_Dirty(false)
{
}

MeshCollisionCache::~MeshCollisionCache()
{
    Release();
}

// The handle is a reference to the cache's own member, so assigning it is what stores the result
// for later calls.
void* MeshCollisionCache::GetOrBake(void*& handle, Mesh* mesh, int kind)
{
    if (handle != nullptr)
        return handle;
    IPhysics* physics = GetIPhysics();
    // Nothing is stored in this case, so a later call tries again.
    if (physics == nullptr)
        return nullptr;
    handle = physics->CookMesh(mesh, kind == 1, Matrix4x4f::identity, 0);
    return handle;
}

void* MeshCollisionCache::GetOrBakeKind0(Mesh* mesh)
{
    return GetOrBake(m_Kind0Handle, mesh, 0);
}

void* MeshCollisionCache::GetOrBakeKind1(Mesh* mesh)
{
    return GetOrBake(m_Kind1Handle, mesh, 1);
}

void MeshCollisionCache::BakeForUsage(Mesh* mesh, int32_t collisionUsage)
{
    if ((collisionUsage & kUsageKind0) != 0)
        GetOrBakeKind0(mesh);
    if ((collisionUsage & kUsageKind1) != 0)
        GetOrBakeKind1(mesh);
}

void MeshCollisionCache::MarkDirty()
{
    // With nothing baked there is nothing to go stale, so the flag stays as it was.
    if (m_Kind0Handle != nullptr || m_Kind1Handle != nullptr)
        m_Dirty = true;
}

void MeshCollisionCache::Release()
{
    IPhysics* physics = GetIPhysics();
    // Each kind must go back through its own release call. Clearing the handles lets Release run
    // again, as it does from the destructor, without releasing twice.
    if (m_Kind0Handle != nullptr)
    {
        if (physics != nullptr)
            physics->ReleaseTriangleMesh(m_Kind0Handle);
        m_Kind0Handle = nullptr;
    }
    if (m_Kind1Handle != nullptr)
    {
        if (physics != nullptr)
            physics->ReleaseConvexMesh(m_Kind1Handle);
        m_Kind1Handle = nullptr;
    }
}
