/*
 * Turns engine lights into the GI kit's light records and into hashes of their state.
 * CollectGILights picks the lights, ComputeGILightHash chains a light's inputs through HashGIItem,
 * and SendGILightToKit fills the record for the light's type and passes it to the update manager
 * under the given GUID. Nothing is kept here between calls. The hash and record functions read the
 * shared light data unchecked, so it has to exist before they are called.
 */
#include "Runtime/Lighting/GI/GILightInputs.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Foundation/Hashing/SpookyHash.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Lighting/GI/GISystemSync.h"
#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/Object.h"

using namespace gikit::Enlighten;

namespace
{
constexpr float kGIPi = 3.1415927f;

// Hashes the raw bytes, so floats that differ in the last bit hash differently; T has to be a
// plain type without padding.
template <class T> void HashValue(Hash128& hash, const T& value)
{
    HashGIItem(hash, &value, sizeof(value));
}

// Both routes carry the same values: the command holds 0 and 1 in m_Values plus the two flags, and
// the direct call passes the same four, so a change to one belongs in the other. flag0 is 1 for
// directional lights, else 0.
template <class Kind>
bool SendCommand(const Hash128& guid, const Kind& record, uint8_t flag0, MultithreadCpuUpdateManager& manager)
{
    UpdateLightCommandGeneric<Kind> command;
    command.m_Header.m_CommandId = kUpdateLightCommandId;
    command.m_Header.m_Size = static_cast<uint32_t>(UpdateLightCommandGeneric<Kind>::kCommandSize);
    command.m_Light = record;
    command.m_Guid = ToGuid(guid);
    command.m_Flags[0] = flag0;
    command.m_Flags[1] = 1;
    command.m_Values[0] = 0;
    command.m_Values[1] = 1;
    if (manager.TakesBufferedCommands())
        return manager.EnqueueLightCommand(&command, UpdateLightCommandGeneric<Kind>::kCommandSize);
    return manager.RunLightUpdate(command.m_Guid, command.m_Light, 0, 1, command.m_Flags[0],
                                  command.m_Flags[1]);
}

// The assignment resets the whole base part of the record, so this has to run before a base field
// is set.
void FillBase(int32_t type, BaseLight& out)
{
    out = BaseLight();
    out.m_Type = type;
}

void CopyVector(const Vector3f& v, float w, float out[4])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = w;
}

void LinearColourOf(const Light& light, float out[4])
{
    const SharedLightData& data = *light.GetSharedLightData();
    float colour[4] = {data.m_Color.x, data.m_Color.y, data.m_Color.z, data.m_Color.w};
    ComputeGILightLinearColour(colour, data.m_Intensity, light.GetBounceIntensity(), out);
}

// The class ID must match exactly, so an object of a derived class gives null as well.
template <class T> T* FindExactClass(int32_t instanceID)
{
    Object* object = InstanceIDToObject(instanceID, 0);
    if (object == nullptr || object->GetClassID() != T::kClassID)
        return nullptr;
    return static_cast<T*>(object);
}
} // namespace

size_t CollectGILights(dynamic_array<Light*>& lights, uint32_t modeMask)
{
    LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return 0;
    size_t added = 0;
    for (const ListElement& node : *manager)
    {
        Light* light = node.owner;
        if (light == nullptr || light->IsPersistent() || !light->GetEnabled())
            continue;
        const SharedLightData* data = light->GetSharedLightData();
        GameObject* object = light->GetGameObjectPtr();
        if (data == nullptr || object == nullptr || !object->IsActiveInHierarchy())
            continue;
        // Each bit of the mode must be in the mask: with mask 4 a mode of 4 passes, while an area
        // light counts as 2, and 2 & 4 is 0, so it is left out.
        uint32_t mode = data->m_Type == kLightArea ? 2u : static_cast<uint32_t>(data->m_Lightmapping);
        if ((mode & modeMask) != mode)
            continue;
        lights.push_back(light);
        ++added;
    }
    return added;
}

// SpookyHash reads the two words as seeds and overwrites them with the result, so they must be set
// before the first link, and the order of the items matters.
void HashGIItem(Hash128& hash, const void* bytes, size_t length)
{
    SpookyHash::Hash128(bytes, length, &hash.u64[0], &hash.u64[1]);
}

int32_t QuantizeGIHashFloat(float value)
{
    // 1.0 becomes 1000.5 and then 1000; -1.0 becomes -999.5 and then -999. NaN and out-of-range
    // values are dealt with before the cast, which C++ leaves undefined for them.
    double scaled = static_cast<double>(value) * 1000.0 + 0.5;
    if (std::isnan(scaled))
        return 0;
    if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

Hash128 ComputeGIMatrixHash(const float matrix[16])
{
    int32_t quantised[16];
    for (int i = 0; i < 16; ++i)
        quantised[i] = QuantizeGIHashFloat(matrix[i]);
    Hash128 hash;
    hash.u64[0] = 0;
    hash.u64[1] = 0;
    HashGIItem(hash, quantised, sizeof(quantised));
    return hash;
}

// The order and byte width of the items are part of the result, including the constant zeros at
// the end; changing them changes the GUIDs. The pose goes in quantised to steps of 0.001, the
// other values bit for bit.
Hash128 ComputeGILightHash(const Light& light)
{
    const SharedLightData& data = *light.GetSharedLightData();
    Hash128 hash;
    hash.u64[0] = 0;
    hash.u64[1] = 0;
    HashValue(hash, data.m_Type);
    float matrix[16];
    std::memcpy(matrix, data.m_WorldToLight.m_Data, sizeof(matrix));
    // Elements 12 to 15 are the translation column; resetting them lets a directional light that
    // is merely moved keep its hash.
    if (data.m_Type == kLightDirectional)
    {
        matrix[12] = 0.0f;
        matrix[13] = 0.0f;
        matrix[14] = 0.0f;
        matrix[15] = 1.0f;
    }
    HashValue(hash, ComputeGIMatrixHash(matrix));
    HashValue(hash, data.m_Range);
    HashValue(hash, data.m_SpotAngle);
    HashValue(hash, data.m_Color);
    HashValue(hash, data.m_Intensity);
    HashValue(hash, light.GetBounceIntensity());
    HashValue(hash, data.m_Shadows.m_Type);
    const int32_t zero32 = 0;
    const int64_t zero64 = 0;
    HashValue(hash, zero32);
    HashValue(hash, zero32);
    HashValue(hash, zero64);
    return hash;
}

void ComputeGILightLinearColour(float colour[4], float intensity, float bounceIntensity, float out[4])
{
    // The scale comes before the gamma conversion: 0.5 at intensity 2 and bounce 1 converts 1.0,
    // which is brighter than twice the converted 0.5.
    float scale = intensity * bounceIntensity;
    for (int c = 0; c < 3; ++c)
        out[c] = GammaToLinearSpace(colour[c] * scale);
    out[3] = colour[3] * scale;
}

// On false the record is left untouched. The falloff table is kept by pointer, so it has to
// outlive the record and a command copied from it.
bool FillGIPointLight(const Light& light, const LightFalloffTable* falloff, PointLight& out)
{
    const SharedLightData& data = *light.GetSharedLightData();
    if (data.m_Type != kLightPoint || light.GetBounceIntensity() == 0.0f)
        return false;
    out = PointLight();
    FillBase(kPointLightType, out);
    CopyVector(data.m_LocalToWorld.GetPosition(), 1.0f, out.m_Position);
    LinearColourOf(light, out.m_Colour);
    out.m_Index = 0;
    out.m_Range = data.m_Range;
    out.m_Falloff = falloff;
    return true;
}

bool FillGISpotlight(const Light& light, const LightFalloffTable* falloff, Spotlight& out)
{
    const SharedLightData& data = *light.GetSharedLightData();
    if (data.m_Type != kLightSpot || light.GetBounceIntensity() == 0.0f)
        return false;
    out = Spotlight();
    FillBase(kSpotLightType, out);
    CopyVector(data.m_LocalToWorld.GetPosition(), 1.0f, out.m_Position);
    CopyVector(data.m_Direction, 0.0f, out.m_Direction);
    LinearColourOf(light, out.m_Colour);
    out.m_Index = 0;
    out.m_Range = data.m_Range;
    out.m_ConeAngle = data.m_SpotAngle / 360.0f * 2.0f * kGIPi;
    // For a spot angle of 90 degrees the half angle is 0.7854 radians with tangent 1; the
    // arctangent of 0.71875 is about 0.623, so 1.246 is stored. The factor 2 makes this a full
    // angle, like the 1.571 in m_ConeAngle.
    float halfAngle = data.m_SpotAngle * 0.5f / 360.0f * 2.0f * kGIPi;
    out.m_ShapedHalfAngle =
        static_cast<float>(2.0 * std::atan(std::tan(static_cast<double>(halfAngle)) * 0.71875));
    out.m_Falloff = falloff;
    return true;
}

bool FillGIDirectionalLight(const Light& light, DirectionalLight& out)
{
    const SharedLightData& data = *light.GetSharedLightData();
    if (data.m_Type != kLightDirectional || light.GetBounceIntensity() == 0.0f)
        return false;
    out = DirectionalLight();
    FillBase(kDirectionalLightType, out);
    CopyVector(data.m_Direction, 0.0f, out.m_Direction);
    LinearColourOf(light, out.m_Colour);
    out.m_Index = -1;
    return true;
}

bool SendGILightToKit(const Hash128& guid, const Light& light, MultithreadCpuUpdateManager* updateManager,
                      const LightFalloffTable* falloff)
{
    if (updateManager == nullptr || light.GetSharedLightData() == nullptr ||
        light.GetBounceIntensity() == 0.0f)
        return false;
    switch (light.GetSharedLightData()->m_Type)
    {
    case kLightSpot:
    {
        Spotlight record;
        return FillGISpotlight(light, falloff, record) && SendCommand(guid, record, 0, *updateManager);
    }
    case kLightDirectional:
    {
        DirectionalLight record;
        return FillGIDirectionalLight(light, record) && SendCommand(guid, record, 1, *updateManager);
    }
    case kLightPoint:
    {
        PointLight record;
        return FillGIPointLight(light, falloff, record) && SendCommand(guid, record, 0, *updateManager);
    }
    default:
        return false;
    }
}

float ComputeGILightAttenuation(float squaredDistance)
{
    if (squaredDistance > 1.0f)
        return 0.0f;
    // Falls from 1 at the light to 1/17 at 0.64 (distance 0.8), where a linear fade sets in that
    // reaches 0 at 1, so there is no jump at the edge. At 0.82 the curve gives 0.0465 and the fade
    // halves it.
    float attenuation = 1.0f / (1.0f + 25.0f * squaredDistance);
    if (squaredDistance >= 0.64f)
        attenuation *= 1.0f + (squaredDistance - 0.64f) / -0.36f;
    return attenuation;
}

void InitLightFalloffTable(LightFalloffTable& table)
{
    // The distances shrink as the index grows, so the entries rise: entry 2 is about 0.079, entry
    // 8 (distance 0.25) is 1 / 2.5625 = 0.39, entry 14 about 0.887. All 13 lie below 0.8, where
    // the fade begins.
    static const float kDistances[13] = {0.68138516f, 0.53452247f, 0.44320264f, 0.37796447f, 0.32732683f,
                                         0.2857143f,  0.25f,       0.21821789f, 0.18898223f, 0.1611646f,
                                         0.13363062f, 0.10482848f, 0.071428575f};
    table.m_Values[0] = 0.0f;
    table.m_Values[1] = 0.0f;
    for (int i = 2; i <= 14; ++i)
    {
        float d = kDistances[i - 2];
        table.m_Values[i] = ComputeGILightAttenuation(d * d);
    }
}

Light* FindGILightByID(int32_t instanceID)
{
    return FindExactClass<Light>(instanceID);
}

MeshRenderer* FindGIMeshRendererByID(int32_t instanceID)
{
    return FindExactClass<MeshRenderer>(instanceID);
}

Object* FindGITerrainByID(int32_t instanceID)
{
    (void)instanceID;
    return nullptr;
}
