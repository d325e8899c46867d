#pragma once

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"

// The ear of the scene (class 81): while enabled and active it is in the
// audio manager's listener list and passes its position, velocity and
// orientation to the kit as listener 0 each frame or fixed step, and it
// attaches its game object's script filters to the "FX_IgnoreVol" group.
class AudioListener : public AudioBehaviour
{
public:
    static constexpr int kClassID = 81;

    AudioListener(MemoryLabel label, CreationMode mode);
    ~AudioListener() override;

    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    // The per-frame update (velocity mode 2) and the fixed-step one (mode 1).
    void Update() override;
    void FixedUpdate() override;

    void ApplyFilters();
    void DoUpdate();

    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    const Matrix4x4f& GetLastWorldToLocal() const { return m_LastWorldToLocal; }

    static void RegisterClass();
    static void InitializeClass();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    Vector3f m_LastPosition;
    int m_VelocityUpdateMode;
    Matrix4x4f m_LastWorldToLocal;
    AudioListenerNode m_Node;
};
