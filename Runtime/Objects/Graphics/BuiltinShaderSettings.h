#pragma once

#include <cstdint>

#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PPtrTransfer.h"

class Shader;

// Which shader a built-in rendering path uses: "m_Mode", then "m_Shader".
struct BuiltinShaderSettings
{
    int32_t m_Mode = 0;
    PPtr<Shader> m_Shader;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_Shader, "m_Shader");
    }
};

// Per-platform shader switches: "useScreenSpaceShadows", one byte; the
// owner aligns after it.
struct PlatformShaderSettings
{
    bool useScreenSpaceShadows = false;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(useScreenSpaceShadows, "useScreenSpaceShadows");
    }
};
