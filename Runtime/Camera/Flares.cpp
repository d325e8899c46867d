#include "Runtime/Camera/Flares.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
struct FlareLayerClassRegistration
{
    FlareLayerClassRegistration()
    {
        InstallPlayerClassCallbacks(FlareLayer::kClassID, &FlareLayer::RegisterClass, nullptr, nullptr, nullptr);
    }
} s_FlareLayerClassRegistration;

FlareManager* s_FlareManager = nullptr;
FlareAssetLookup s_FlareAssetLookup = nullptr;
} // namespace

void SetFlareAssetLookup(FlareAssetLookup lookup) { s_FlareAssetLookup = lookup; }

FlareManager::FlareManager() = default;
FlareManager::~FlareManager() = default;

int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (!m_Flares[i].used)
        {
            m_Flares[i].used = 1;
            for (auto& entry : m_Brightness)
                entry.second[i] = 0.0f;
            return static_cast<int>(i);
        }
    }
    Flare flare{};
    flare.layerMask = 0xFFFFFFFFu;
    flare.ignoreLayers = 0xFFFFFFFFu;
    flare.fadeSpeed = 3.0f;
    flare.used = 1;
    m_Flares.push_back(flare);
    for (auto& entry : m_Brightness)
        entry.second.push_back(0.0f);
    return static_cast<int>(m_Flares.size() - 1);
}

void FlareManager::UpdateFlare(int handle, int32_t flareAssetInstanceID, const Vector3f& position, bool directional,
                               const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreLayers, float brightness,
                               float fadeSpeed)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Flares.size())
        return;
    Flare& flare = m_Flares[handle];
    flare.flareAssetInstanceID = flareAssetInstanceID;
    flare.position = position;
    flare.directional = directional ? 1 : 0;
    flare.color = color;
    flare.layerMask = layerMask;
    flare.ignoreLayers = ignoreLayers;
    flare.brightness = brightness;
    flare.fadeSpeed = fadeSpeed;
}

void FlareManager::DeleteFlare(int handle)
{
    if (handle >= 0 && static_cast<size_t>(handle) < m_Flares.size())
        m_Flares[handle].used = 0;
}

void FlareManager::AddCamera(Camera& camera)
{
    dynamic_array<float>& brightness = m_Brightness[&camera];
    brightness.clear();
    brightness.resize_initialized(m_Flares.size());
}

void FlareManager::RemoveCamera(Camera& camera) { m_Brightness.erase(&camera); }

bool FlareManager::HasCamera(const Camera& camera) const { return m_Brightness.count(&camera) != 0; }

float FlareManager::GetCameraBrightness(const Camera& camera, int handle) const
{
    auto it = m_Brightness.find(&camera);
    if (it == m_Brightness.end() || handle < 0 || static_cast<size_t>(handle) >= it->second.size())
        return 0.0f;
    return it->second[handle];
}

void FlareManager::UpdateVisibility() {}

void FlareManager::RenderFlares() {}

FlareManager& GetFlareManager()
{
    if (s_FlareManager == nullptr)
        s_FlareManager = new FlareManager();
    return *s_FlareManager;
}

void CleanupFlareManager()
{
    delete s_FlareManager;
    s_FlareManager = nullptr;
}

FlareLayer::FlareLayer(MemoryLabel label, CreationMode mode) : Behaviour(label, mode) {}

FlareLayer::~FlareLayer() = default;

void FlareLayer::RegisterClass()
{
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "FlareLayer", sizeof(FlareLayer),
                        &ProduceObjectOfClass<FlareLayer>, false);
}

template <class TransferFunction>
void FlareLayer::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(FlareLayer)

void FlareLayer::AddToManager()
{
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Camera* camera = static_cast<Camera*>(gameObject->FindComponentDerivedFrom(Camera::kClassID)))
            GetFlareManager().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager()
{
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Camera* camera = static_cast<Camera*>(gameObject->FindComponentDerivedFrom(Camera::kClassID)))
            GetFlareManager().RemoveCamera(*camera);
}
