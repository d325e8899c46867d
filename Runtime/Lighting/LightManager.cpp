/*
 * Keeps the process-wide list of lights and answers which of them count for a camera. Lights are
 * linked through nodes they own, so listing allocates nothing, and a node must be removed before
 * its memory goes away. The gathering functions walk the list, filter with IsLightUsable, and
 * either sort the lights by kind or pass the directional ones to ChooseMainLight. They read the
 * list through GetLightManagerPtr and so do not create it.
 */
#include "Runtime/Lighting/LightManager.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/CulledLights.h"

namespace
{
LightManager* s_LightManager = nullptr;

// Needs a listed node, because both neighbours are dereferenced. The null links left behind are
// what IsListed tests.
void Unlink(ListElement& node)
{
    node.prev->next = node.next;
    node.next->prev = node.prev;
    node.prev = nullptr;
    node.next = nullptr;
}
} // namespace

LightManager::LightManager()
{
    // An empty list is the sentinel linked to itself, so adding and unlinking need no special case
    // for the ends.
    m_Sentinel.prev = &m_Sentinel;
    m_Sentinel.next = &m_Sentinel;
}

LightManager::~LightManager()
{
    Clear();
}

void LightManager::Create()
{
    if (s_LightManager == nullptr)
        s_LightManager = ORVEX_NEW(LightManager, kMemRenderer)();
}

void LightManager::Destroy()
{
    ORVEX_DELETE(s_LightManager, kMemRenderer);
    s_LightManager = nullptr;
}

void LightManager::AddLight(ListElement& node)
{
    if (&node == &m_Sentinel)
        return;
    // Taking the node out first keeps m_Count right and moves a light that is added again to the
    // end.
    if (node.IsListed())
        RemoveLight(node);
    node.prev = m_Sentinel.prev;
    node.next = &m_Sentinel;
    m_Sentinel.prev->next = &node;
    m_Sentinel.prev = &node;
    ++m_Count;
}

void LightManager::RemoveLight(ListElement& node)
{
    if (&node == &m_Sentinel || !node.IsListed())
        return;
    Unlink(node);
    --m_Count;
}

void LightManager::Clear()
{
    ListElement* node = m_Sentinel.next;
    while (node != &m_Sentinel)
    {
        // Read before the links are cleared, or the walk would lose its way. Clearing them makes a
        // later RemoveLight on the node do nothing.
        ListElement* next = node->next;
        node->prev = nullptr;
        node->next = nullptr;
        node = next;
    }
    m_Sentinel.prev = &m_Sentinel;
    m_Sentinel.next = &m_Sentinel;
    m_Count = 0;
}

LightManager* GetLightManagerPtr()
{
    return s_LightManager;
}

LightManager& GetLightManager()
{
    // Programs that list lights without the class start-up (tools, tests)
    // get the list on first use.
    LightManager::Create();
    return *s_LightManager;
}

bool IsLightValid(const SharedLightData& light)
{
    if (light.m_Type == kLightPoint)
        return light.m_Range >= 1e-8f;
    if (light.m_Type == kLightSpot)
        return light.m_Range >= 0.001f && light.m_SpotAngle >= 0.001f;
    return true;
}

bool IsLightUsable(const SharedLightData& light, uint32_t cameraCullingMask)
{
    if (light.m_Type == kLightArea)
        return false;
    // Mixed lights still light what has no lightmap.
    if (light.m_ActuallyLightmapped && light.m_Lightmapping != 1)
        return false;
    if ((light.m_CullingMask & cameraCullingMask) == 0)
        return false;
    if (light.m_Intensity < 0.001f)
        return false;
    return IsLightValid(light);
}

int ChooseMainLight(const SharedLightData* const* lights, size_t count)
{
    int best = -1;
    float bestLuminance = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const SharedLightData& light = *lights[i];
        if (light.m_RenderMode == 2)
            continue;
        float luminance = GetLightLuminance(light);
        // A shadow-casting light of luminance 1 counts as 16 and so beats an unshadowed one of 15.
        if (light.m_Shadows.m_Type != kShadowsNone)
            luminance *= 16.0f;
        // The first candidate is taken even at luminance 0. The strict comparison keeps the
        // earlier of two equals.
        if (best < 0 || luminance > bestLuminance)
        {
            best = static_cast<int>(i);
            bestLuminance = luminance;
        }
    }
    return best;
}

void GatherSceneLights(dynamic_array<const SharedLightData*>& localLights,
                       dynamic_array<const SharedLightData*>& directionalLights,
                       dynamic_array<Vector4f>& spheres, dynamic_array<uint8_t>& shadowFlags,
                       uint32_t cameraCullingMask)
{
    const LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return;
    for (const ListElement& node : *manager)
    {
        const SharedLightData* light = node.lightData;
        if (light == nullptr || !IsLightUsable(*light, cameraCullingMask))
            continue;
        switch (light->m_Type)
        {
        case kLightDirectional:
            directionalLights.push_back(light);
            break;
        case kLightSpot:
        case kLightPoint:
        {
            // A spot light's sphere is centred on its apex and has to reach the rim of the cone,
            // which lies beyond the range: range 10 with a half angle of 30 degrees gives about
            // 11.55.
            const float radius =
                light->m_Type == kLightPoint ? light->m_Range : light->m_Range * light->m_InvCosHalfSpotAngle;
            // The three outputs are parallel arrays, so each local light must append exactly one
            // entry to each of them.
            localLights.push_back(light);
            spheres.push_back(Vector4f(light->m_WorldPosition, radius));
            shadowFlags.push_back(light->m_Shadows.m_Type != kShadowsNone ? 1 : 0);
            break;
        }
        default:
            ErrorStringObject("Unsupported light type", light->m_OwnerInstanceID);
            break;
        }
    }
}

Light* FindBrightestDirectionalLight(bool requireUsable)
{
    const LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return nullptr;
    dynamic_array<const SharedLightData*> lights(kMemTempAlloc);
    dynamic_array<Light*> owners(kMemTempAlloc);
    for (const ListElement& node : *manager)
    {
        const SharedLightData* light = node.lightData;
        if (light == nullptr || node.owner == nullptr || light->m_Type != kLightDirectional)
            continue;
        // The mask holds all layers, yet a light whose own culling mask is 0 is still refused.
        if (requireUsable && !IsLightUsable(*light, 0xFFFFFFFFu))
            continue;
        lights.push_back(light);
        // Pushed in step with lights, so that the index from ChooseMainLight also finds the
        // component.
        owners.push_back(node.owner);
    }
    const int best = ChooseMainLight(lights.data(), lights.size());
    return best >= 0 ? owners[static_cast<size_t>(best)] : nullptr;
}
