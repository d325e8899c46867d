/*
 * Ties a light component to its shared data record, the light manager and the halo and flare
 * managers. Setters, loading and transform changes make the record unshared before they alter it,
 * and Precalc then refreshes the derived values, the halo and the flare in that order. The record
 * exists from construction until CleanupBeforeDestroy releases it, after which the colour and
 * intensity accessors must not be called. Transfer fills in stored fields only, so AwakeAfterLoad
 * has to follow a read.
 */
#include "Runtime/Lighting/Light/Light.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Camera/BitFieldTransfer.h"
#include "Runtime/Camera/Flares.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Lighting/Light/HaloManager.h"
#include "Runtime/Lighting/Light/LightPropertyBinding.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace
{
constexpr uint32_t kActuallyLightmappedFlag = kNotAnimatableFlag | kHiddenFieldFlag;
constexpr int kLightVersion = 6;
// Layers 1 and 2 never occlude a light's flare.
constexpr uint32_t kFlareIgnoredLayers = 6;

// Constructed during static initialisation, so it only hands over function pointers; the class is
// set up when those callbacks run.
struct LightClassRegistration
{
    LightClassRegistration()
    {
        InstallPlayerClassCallbacks(Light::kClassID, &Light::RegisterClass, &Light::InitializeClass, nullptr,
                                    &Light::CleanupClass);
    }
} s_LightClassRegistration;

// The cast relies on InitializeClass registering this handler for Light's class ID.
void HandleTransformChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Light*>(receiver)->OnTransformChanged();
}

// UnshareLightData allocates its copy with the same label, and the Release calls pass it too, so
// they have to change together.
SharedLightData* NewSharedLightData()
{
    return ORVEX_NEW(SharedLightData, kMemVertexData)();
}
} // namespace

ORVEX_SERIALIZE_TYPE_NAME(ShadowSettings, "ShadowSettings");

template <> struct SerializeTraits<ShadowSettings>
{
    template <class TransferFunction> static void Transfer(ShadowSettings& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Type, "m_Type", kShowInInspectorFlag);
        transfer.Transfer(data.m_Resolution, "m_Resolution");
        transfer.Transfer(data.m_Strength, "m_Strength");
        transfer.Transfer(data.m_Bias, "m_Bias");
        transfer.Transfer(data.m_NormalBias, "m_NormalBias");
        transfer.Transfer(data.m_NearPlane, "m_NearPlane");
    }
};

Light::Light(MemoryLabel label, CreationMode mode) : Behaviour(label, mode), m_LightData(NewSharedLightData())
{
}

Light::~Light()
{
    if (LightManager* manager = GetLightManagerPtr())
        manager->RemoveLight(m_ListNode);
}

void Light::RegisterClass()
{
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "Light", sizeof(Light), &ProduceObjectOfClass<Light>,
                        false);
}

void Light::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
    RegisterFieldRename("Light", "m_IndirectIntensity", "m_BounceIntensity");
    InitializeLightAnimationBinding();
}

void Light::CleanupClass()
{
    CleanupLightAnimationBinding();
}

void Light::UnshareLightData()
{
    if (m_LightData == nullptr || m_LightData->GetRefCount() == 1)
        return;
    // Copied while the light still holds its reference, since the Release below may drop the last
    // one. The list node is pointed at the copy as well, otherwise the light manager's list would
    // go on leading to the old values.
    SharedLightData* copy = ORVEX_NEW(SharedLightData, kMemVertexData)(*m_LightData);
    m_ListNode.lightData = copy;
    m_LightData->Release(kMemVertexData);
    m_LightData = copy;
}

void Light::Reset()
{
    Behaviour::Reset();
    UnshareLightData();
    m_LightData->Reset();
    // This value lives in the component and not in the record, so the record's own Reset does not
    // cover it.
    m_BounceIntensity = 1.0f;
}

// Corrects the stored fields but leaves the halo and flare alone; a caller that changed what they
// show runs Precalc afterwards.
void Light::CheckConsistency()
{
    Behaviour::CheckConsistency();
    UnshareLightData();
    m_LightData->m_OwnerInstanceID = GetInstanceID();
    m_LightData->CheckConsistency();
}

void Light::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    UnshareLightData();
    m_LightData->m_OwnerInstanceID = GetInstanceID();
    // The matrices come before Precalc because it ends in SetupHalo and SetupFlare, which read
    // m_LocalToWorld. A light that is off skips this and gets its matrices in AddToManager.
    if ((awakeMode & 1) == 0 && GetEnabled() && IsActive())
        m_LightData->SetTransform(GetGameObject().GetTransform());
    Precalc();
}

void Light::CleanupBeforeDestroy()
{
    if (m_LightData == nullptr)
        return;
    // The node is taken off the list before its data pointer is cleared, so that no listed node is
    // left without a record.
    if (LightManager* manager = GetLightManagerPtr())
        manager->RemoveLight(m_ListNode);
    m_ListNode.lightData = nullptr;
    m_LightData->ReleaseCommandBuffers();
    m_LightData->Release(kMemVertexData);
    m_LightData = nullptr;
}

void Light::SetColor(const ColorRGBA& color)
{
    UnshareLightData();
    m_LightData->m_Color = Vector4f(color.r, color.g, color.b, color.a);
    Precalc();
}

ColorRGBA Light::GetColor() const
{
    const Vector4f& c = m_LightData->m_Color;
    return ColorRGBA(c.x, c.y, c.z, c.w);
}

void Light::SetIntensity(float intensity)
{
    UnshareLightData();
    m_LightData->m_Intensity = std::clamp(intensity, 0.0f, 8.0f);
    Precalc();
}

void Light::Precalc()
{
    if (m_LightData == nullptr)
        return;
    UnshareLightData();
    m_LightData->Precalc();
    SetupHalo();
    SetupFlare();
}

bool Light::IsLitInScene() const
{
    return GetEnabled() && IsActive();
}

void Light::SetupHalo()
{
    const bool wanted = m_LightData != nullptr && m_LightData->m_DrawHalo && IsLitInScene();
    HaloManager* halos = GetHaloManager();
    // This is also how a halo is removed: once m_DrawHalo is cleared or the light is off, the next
    // call ends here. If the manager is gone its entries went with it, and only the handle needs
    // clearing.
    if (!wanted || halos == nullptr)
    {
        if (m_HaloHandle != 0 && halos != nullptr)
            halos->DeleteHalo(m_HaloHandle, this);
        m_HaloHandle = 0;
        return;
    }
    const RenderSettings* settings = GetRenderSettings();
    const float strength = settings != nullptr ? settings->m_HaloStrength : 0.5f;
    if (m_HaloHandle == 0)
        m_HaloHandle = halos->AddHalo();
    if (m_HaloHandle == 0)
        return;
    const SharedLightData& light = *m_LightData;
    // Brightness uses the gamma value of the strength, but the size below uses the plain one:
    // strength 0.5 and range 10 give a size of 5. A strength or range of 0 gives size 0, which
    // HaloManager::Render skips.
    const float k = light.m_Intensity * LinearToGammaSpace(strength);
    const ColorRGBA32 color(
        ColorRGBA(light.m_Color.x * k, light.m_Color.y * k, light.m_Color.z * k, light.m_Color.w * k));
    const GameObject* gameObject = GetGameObjectPtr();
    const uint32_t layerMask = gameObject != nullptr ? gameObject->GetLayerMask() : 1u;
    halos->UpdateHalo(m_HaloHandle, light.m_LocalToWorld.GetPosition(), color, layerMask, this,
                      strength * light.m_Range);
}

void Light::SetupFlare()
{
    const bool wanted = m_LightData != nullptr && m_LightData->m_FlareInstanceID != 0 && IsLitInScene();
    if (!wanted)
    {
        if (m_FlareHandle != -1)
        {
            GetFlareManager().DeleteFlare(m_FlareHandle);
            m_FlareHandle = -1;
        }
        return;
    }
    // Without the scene's settings the flare waits: applying them sets it up.
    const RenderSettings* settings = GetRenderSettings();
    if (settings == nullptr)
        return;
    const SharedLightData& light = *m_LightData;
    const bool directional = light.m_Type == kLightDirectional;
    // A directional light passes its z axis in place of a position, and the flag given to
    // UpdateFlare says which of the two it is.
    const Vector3f position =
        directional ? light.m_LocalToWorld.GetAxisZ() : light.m_LocalToWorld.GetPosition();
    if (m_FlareHandle == -1)
        m_FlareHandle = GetFlareManager().AddFlare();
    const ColorRGBAf color(light.m_Color.x * light.m_Intensity, light.m_Color.y * light.m_Intensity,
                           light.m_Color.z * light.m_Intensity, light.m_Color.w * light.m_Intensity);
    GetFlareManager().UpdateFlare(m_FlareHandle, light.m_FlareInstanceID, position, directional, color,
                                  GetGameObject().GetLayerMask(), kFlareIgnoredLayers,
                                  settings->m_FlareStrength, settings->m_FlareFadeSpeed);
}

void Light::RefreshTransform()
{
    UnshareLightData();
    m_LightData->SetTransform(GetGameObject().GetTransform());
}

void Light::OnTransformChanged()
{
    // Moves made while the light is unlisted can be ignored, because AddToManager reads the
    // transform afresh.
    if (!IsAddedToManager() || m_LightData == nullptr)
        return;
    RefreshTransform();
    Precalc();
}

void Light::AddToManager()
{
    if (m_LightData == nullptr)
        return;
    // Has to come first: it may replace m_LightData through UnshareLightData, and the node must
    // receive the pointer that is current afterwards, with its matrices up to date.
    RefreshTransform();
    m_ListNode.owner = this;
    m_ListNode.lightData = m_LightData;
    GetLightManager().AddLight(m_ListNode);
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    if (LightManager* manager = GetLightManagerPtr())
        manager->RemoveLight(m_ListNode);
    // Frees both slots directly and not through SetupHalo and SetupFlare, which would keep them if
    // the light still counted as enabled and active at this point.
    if (m_HaloHandle != 0)
    {
        if (HaloManager* halos = GetHaloManager())
            halos->DeleteHalo(m_HaloHandle, this);
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        GetFlareManager().DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

template <class TransferFunction> void Light::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    constexpr bool kIsRemap = std::is_same_v<TransferFunction, PPtrRemap>;
    constexpr bool kIsConverting = std::is_same_v<TransferFunction, ConvertingRead>;
    // Only a pass that changes the record needs it unshared, which means a read or a remap that
    // writes back. A plain write leaves it shared with its readers.
    if constexpr (TransferFunction::kIsReading)
        UnshareLightData();
    else if constexpr (kIsRemap)
    {
        if (transfer.IsWriteBack())
            UnshareLightData();
    }
    transfer.SetVersion(kLightVersion);
    SharedLightData& light = *m_LightData;
    // Colour, cookie and flare travel through locals of the serialized types and reach the record
    // only in the store-back step below.
    ColorRGBA color(light.m_Color.x, light.m_Color.y, light.m_Color.z, light.m_Color.w);
    PPtr<Object> cookie(light.m_Cookie.GetInstanceID());
    PPtr<Object> flare(light.m_FlareInstanceID);

    transfer.Transfer(light.m_Type, "m_Type", kShowInInspectorFlag);
    transfer.Transfer(color, "m_Color", kShowInInspectorFlag);
    transfer.Transfer(light.m_Intensity, "m_Intensity");
    transfer.Transfer(light.m_Range, "m_Range", kShowInInspectorFlag);
    transfer.Transfer(light.m_SpotAngle, "m_SpotAngle", kShowInInspectorFlag);
    // Data of version 2 or lower gets its cookie size from the spot angle, so m_SpotAngle has to
    // be transferred first; an angle of 30 gives a size of 60.
    bool cookieSizeFromSpotAngle = false;
    if constexpr (kIsConverting)
        cookieSizeFromSpotAngle = transfer.IsVersionSmallerOrEqual(2);
    if (cookieSizeFromSpotAngle)
        light.m_CookieSize = 2.0f * light.m_SpotAngle;
    else
        transfer.Transfer(light.m_CookieSize, "m_CookieSize");
    transfer.Transfer(light.m_Shadows, "m_Shadows");
    transfer.TransferWithTypeString(cookie, "m_Cookie", "PPtr<Texture>");
    transfer.Transfer(light.m_DrawHalo, "m_DrawHalo", kShowInInspectorFlag);
    transfer.Transfer(light.m_ActuallyLightmapped, "m_ActuallyLightmapped", kActuallyLightmappedFlag);
    transfer.Align();
    transfer.TransferWithTypeString(flare, "m_Flare", "PPtr<Flare>");
    transfer.Transfer(light.m_RenderMode, "m_RenderMode");
    BitFieldTransfer mask{&light.m_CullingMask};
    transfer.Transfer(mask, "m_CullingMask");
    transfer.Transfer(light.m_Lightmapping, "m_Lightmapping");
    transfer.Transfer(m_BounceIntensity, "m_BounceIntensity");

    bool storeBack = TransferFunction::kIsReading;
    if constexpr (kIsRemap)
        storeBack = transfer.IsWriteBack();
    if (storeBack)
    {
        light.m_Color = Vector4f(color.r, color.g, color.b, color.a);
        // The cookie was transferred as a plain object reference, so its class is checked here. An
        // ID that resolves to nothing, or to something other than a texture, is stored as 0.
        Object* cookieObject = DereferenceInstanceID(cookie.GetInstanceID());
        const bool isTexture =
            cookieObject != nullptr && IsDerivedFrom(cookieObject->GetClassID(), Texture::kClassID);
        light.m_Cookie = PPtr<Texture>(isTexture ? cookie.GetInstanceID() : 0);
        light.m_FlareInstanceID = flare.GetInstanceID();
    }
    if constexpr (kIsConverting)
    {
        // Intensities of version 5 or lower are doubled, so 1.5 becomes 3, and with linear colour
        // the doubled value is then converted to gamma. Data of version 2 or lower goes through
        // both this step and the cookie size one.
        if (transfer.IsVersionSmallerOrEqual(5))
        {
            light.m_Intensity *= 2.0f;
            if (GetActiveColorSpace() == kLinearColorSpace)
                light.m_Intensity = LinearToGammaSpace(light.m_Intensity);
        }
    }
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Light)
