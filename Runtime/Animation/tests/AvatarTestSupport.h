#pragma once

// The stream form of an Avatar asset, from parts a test chooses.

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Animation/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Animation/Kinetra/tests/KinetraBuilders.h"

namespace animation_testing
{
using TextEntries = std::vector<std::pair<uint32_t, EngineString>>;

// The texts as a list, so that a key can be stored twice.
struct StoredAvatar
{
    EngineString name{"rig"};
    uint32_t size = 0;
    kinetra::AvatarConstant* constant = nullptr;
    TextEntries texts;

    static const char* GetTypeString() { return "Avatar"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(size, "m_AvatarSize");
        transfer.Transfer(*constant, "m_Avatar");
        transfer.Transfer(texts, "m_TOS");
    }
};

inline std::vector<uint8_t> StoredBytes(StoredAvatar& stored, kinetra::memory::Allocator& blob)
{
    return kinetra_testing::WriteBlob(stored, &blob);
}
} // namespace animation_testing
