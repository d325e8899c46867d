#pragma once

#include "Runtime/Objects/BaseClasses/Behaviour.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class Camera;
class Material;

// A camera's own sky: while enabled on the camera's game object its material
// replaces the render settings' skybox for that camera. It keeps no manager
// list; the camera looks it up on its game object when it clears.
//
// Main thread only.
class Skybox : public Behaviour
{
public:
    static constexpr int kClassID = 45;

    Skybox(MemoryLabel label, CreationMode mode);
    ~Skybox() override;

    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    static void RegisterClass();
    // Releases the process-wide sky buffers (engine shutdown, while the
    // device still exists).
    static void CleanupClass();

    const PPtr<Material>& GetMaterial() const { return m_CustomSkybox; }
    void SetMaterial(Material* material);

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    PPtr<Material> m_CustomSkybox;
};

// The sky a camera clears with: the material of an enabled Skybox on its game
// object (null when it has none), else the render settings' skybox material.
Material* GetCameraSkyboxMaterial(const Camera& camera);
