#include "Runtime/Lighting/Skybox/Skybox.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Lighting/Skybox/SkyboxRendering.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Shaders/Material/Material.h"

namespace
{
struct SkyboxClassRegistration
{
    SkyboxClassRegistration()
    {
        InstallPlayerClassCallbacks(Skybox::kClassID, &Skybox::RegisterClass, nullptr, nullptr,
                                    &Skybox::CleanupClass);
    }
} s_SkyboxClassRegistration;

Material* ResolveMaterial(const PPtr<Material>& reference)
{
    Object* object = DereferenceInstanceID(reference.GetInstanceID());
    return object != nullptr && IsDerivedFrom(object->GetClassID(), Material::kClassID)
               ? static_cast<Material*>(object)
               : nullptr;
}
} // namespace

Skybox::Skybox(MemoryLabel label, CreationMode mode) : Behaviour(label, mode) {}

Skybox::~Skybox() = default;

void Skybox::RegisterClass()
{
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "Skybox", sizeof(Skybox),
                        &ProduceObjectOfClass<Skybox>, false);
}

void Skybox::CleanupClass()
{
    ReleaseSkyboxBuffers();
}

void Skybox::SetMaterial(Material* material)
{
    m_CustomSkybox = PPtr<Material>(material);
}

template <class TransferFunction> void Skybox::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox");
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Skybox)

Material* GetCameraSkyboxMaterial(const Camera& camera)
{
    if (GameObject* gameObject = camera.GetGameObjectPtr())
    {
        const auto* skybox =
            static_cast<const Skybox*>(gameObject->FindComponentDerivedFrom(Skybox::kClassID));
        if (skybox != nullptr && skybox->GetEnabled())
            return ResolveMaterial(skybox->GetMaterial());
    }
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}
