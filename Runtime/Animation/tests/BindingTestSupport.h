#pragma once

#include <string>
#include <vector>

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

// A component with one field of every kind a curve may or may not animate;
// it records the wake-ups its animated changes cause ("<name> <mode>").
class AnimatedProbe : public Component
{
public:
    static constexpr int kClassID = 324;
    AnimatedProbe(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();

    template <class TransferFunction> void TransferFields(TransferFunction& transfer)
    {
        transfer.Transfer(speed, "m_Speed");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Transfer(flag, "m_Flag", 0x100);
        transfer.Transfer(plainByte, "m_PlainByte");
        transfer.Align();
        transfer.Transfer(count, "m_Count");
        transfer.Transfer(hidden, "m_Hidden", 0x800000);
        transfer.Transfer(offset, "m_Offset");
    }
    void TransferTypeTree(TypeTreeBuild& transfer) override { TransferFields(transfer); }
    void AwakeAfterLoad(int awakeMode) override
    {
        if (wakes != nullptr)
            wakes->push_back(std::string(GetGameObjectPtr() != nullptr ? GetGameObject().GetName() : "?") +
                             " " + std::to_string(awakeMode));
        // A receiver of the animation's change notification that switches
        // an object off, as a script's handler may.
        if (awakeMode == 16 && deactivateOnChange != nullptr)
            deactivateOnChange->SetActive(false);
    }

    float speed = 0.0f;
    bool enabled = false;
    uint8_t flag = 0;
    uint8_t plainByte = 0;
    int32_t count = 0;
    float hidden = 0.0f;
    Vector3f offset{0.0f, 0.0f, 0.0f};
    std::vector<std::string>* wakes = nullptr;
    GameObject* deactivateOnChange = nullptr;
};

// A component the class registry counts as a renderer (class 25), for the
// animator's culling: the tests raise its visibility events themselves.
class CulledProbe : public Component
{
public:
    static constexpr int kClassID = 321;
    CulledProbe(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
};

// A subclass with a field of its own.
class AnimatedProbeVariant : public AnimatedProbe
{
public:
    static constexpr int kClassID = 325;
    AnimatedProbeVariant(MemoryLabel label, CreationMode mode) : AnimatedProbe(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();

    void TransferTypeTree(TypeTreeBuild& transfer) override
    {
        TransferFields(transfer);
        transfer.Transfer(gain, "m_Gain");
    }

    float gain = 0.0f;
};

// A component of many float fields ("m_W0" to "m_W95"): its property table
// is large enough that the look-up's probes meet each other.
class WideProbe : public Component
{
public:
    static constexpr int kClassID = 326;
    static constexpr int kFieldCount = 96;
    WideProbe(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    static std::string FieldName(int i) { return "m_W" + std::to_string(i); }

    void TransferTypeTree(TypeTreeBuild& transfer) override
    {
        static const std::vector<std::string> names = []
        {
            std::vector<std::string> list;
            for (int i = 0; i < kFieldCount; ++i)
                list.push_back(FieldName(i));
            return list;
        }();
        for (int i = 0; i < kFieldCount; ++i)
            transfer.Transfer(values[i], names[static_cast<size_t>(i)].c_str());
    }

    float values[kFieldCount] = {};
};
