#include "Runtime/Particles/ParticleSystemRenderer.h"

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr uint32_t kVectorMetaFlag = 0x200000;

struct ParticleSystemRendererClassRegistration
{
    ParticleSystemRendererClassRegistration()
    {
        InstallPlayerClassCallbacks(ParticleSystemRenderer::kClassID, &ParticleSystemRenderer::RegisterClass, nullptr,
                                    nullptr, nullptr);
    }
} s_ParticleSystemRendererClassRegistration;

ParticleSystem* SystemOf(const ParticleSystemRenderer& renderer)
{
    GameObject* gameObject = renderer.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<ParticleSystem*>(gameObject->FindComponentByExactClassID(ParticleSystem::kClassID));
}
} // namespace

ParticleSystemRenderer::ParticleSystemRenderer(MemoryLabel label, CreationMode mode)
    : Renderer(label, mode, kRendererType)
{
    SetDefaults();
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

void ParticleSystemRenderer::SetDefaults()
{
    m_RenderMode = kRenderBillboard;
    m_SortMode = 0;
    m_MinParticleSize = 0.0f;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    m_RenderAlignment = 0;
    m_Pivot = Vector3f(0.0f, 0.0f, 0.0f);
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh = PPtr<Mesh>();
    m_MaxMeshExtent = 0.0f;
    m_LocalBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

void ParticleSystemRenderer::RegisterClass()
{
    RegisterBaseClassIfNeeded(Renderer::kClassID);
    RegisterObjectClass(kClassID, Renderer::kClassID, "ParticleSystemRenderer", sizeof(ParticleSystemRenderer),
                        &ProduceObjectOfClass<ParticleSystemRenderer>, false);
}

template <class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    static const char* const kMeshNames[kMaxMeshes] = {"m_Mesh", "m_Mesh1", "m_Mesh2", "m_Mesh3"};
    Renderer::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(m_RenderMode, "m_RenderMode");
        transfer.Transfer(m_SortMode, "m_SortMode");
        transfer.Transfer(m_MinParticleSize, "m_MinParticleSize");
        transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
        transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
        transfer.Transfer(m_VelocityScale, "m_VelocityScale");
        transfer.Transfer(m_LengthScale, "m_LengthScale");
        transfer.Transfer(m_SortingFudge, "m_SortingFudge");
        transfer.Transfer(m_NormalDirection, "m_NormalDirection");
        transfer.Transfer(m_RenderAlignment, "m_RenderAlignment");
        transfer.Transfer(m_Pivot, "m_Pivot", kVectorMetaFlag);
    }
    for (int i = 0; i < kMaxMeshes; ++i)
        transfer.Transfer(m_Meshes[i], kMeshNames[i]);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(ParticleSystemRenderer)

void ParticleSystemRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    m_MinParticleSize = m_MinParticleSize > 0.0f ? m_MinParticleSize : 0.0f;
    if (!(m_MaxParticleSize > m_MinParticleSize))
        m_MaxParticleSize = m_MinParticleSize;
    m_NormalDirection = m_NormalDirection >= 0.0f ? (m_NormalDirection <= 1.0f ? m_NormalDirection : 1.0f) : 0.0f;
}

void ParticleSystemRenderer::Reset()
{
    Renderer::Reset();
    SetDefaults();
}

void ParticleSystemRenderer::OnBecameVisible()
{
    Renderer::OnBecameVisible();
    if (ParticleSystem* system = SystemOf(*this))
        system->RendererBecameVisible();
}

void ParticleSystemRenderer::OnBecameInvisible()
{
    Renderer::OnBecameInvisible();
    if (ParticleSystem* system = SystemOf(*this))
        system->RendererBecameInvisible();
}

void ParticleSystemRenderer::SetLocalBounds(const AABB& bounds)
{
    m_LocalBounds = bounds;
    m_TransformInfo.localAABB = bounds;
    MarkBoundsDirty();
}
