#pragma once

#include <cstdint>

#include "Runtime/Objects/BaseClasses/Behaviour.h"
#include "Runtime/Objects/Utility/RuntimeStaticList.h"

// A force zone (wind) that the particle external-forces module sums: its
// game object's transform places and turns it; mode 0 blows along the
// transform's forward axis everywhere, mode 1 pulls towards its position
// within `radius`. Its node stands in the force zone list exactly while the
// component is enabled on an active game object.
//
// Main thread only.
class ForceZone : public Behaviour
{
public:
    static constexpr int kClassID = 310;

    enum Mode
    {
        kDirectional = 0,
        kSpherical = 1,
    };

    ForceZone(MemoryLabel label, CreationMode mode);
    ~ForceZone() override;

    int GetClassID() const override { return kClassID; }
    // The Behaviour part, then "m_Mode", "m_Radius", "m_MainStrength",
    // "m_Turbulence", "m_PulseMagnitude" and "m_PulseFrequency".
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    static void RegisterClass();

    int32_t GetMode() const { return m_Node.mode; }
    void SetMode(int32_t mode) { m_Node.mode = mode; }
    float GetRadius() const { return m_Node.radius; }
    void SetRadius(float radius) { m_Node.radius = radius; }
    float GetMainStrength() const { return m_Node.windMain; }
    void SetMainStrength(float strength) { m_Node.windMain = strength; }
    float GetTurbulence() const { return m_Node.windTurbulence; }
    void SetTurbulence(float turbulence) { m_Node.windTurbulence = turbulence; }
    float GetPulseMagnitude() const { return m_Node.windPulseMagnitude; }
    void SetPulseMagnitude(float magnitude) { m_Node.windPulseMagnitude = magnitude; }
    float GetPulseFrequency() const { return m_Node.windPulseFrequency; }
    void SetPulseFrequency(float frequency) { m_Node.windPulseFrequency = frequency; }

    bool IsListed() const { return m_Node.IsInList(); }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // The settings live in the node the readers take them from.
    ForceZoneListNode m_Node;
};
