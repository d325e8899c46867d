#pragma once

// The serialized form of a layer mask: a version-2 "BitField" with the bits
// in "m_Bits". A version-1 mask with layer 5 set also gets the layers 16 to
// 31, which that version included with it.

#include <cstdint>
#include <type_traits>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/SerializeTypeName.h"

// Transfers the mask it points at.
struct BitFieldTransfer
{
    uint32_t* bits;
};

ORVEX_SERIALIZE_TYPE_NAME(BitFieldTransfer, "BitField");

template <> struct SerializeTraits<BitFieldTransfer>
{
    template <class TransferFunction> static void Transfer(BitFieldTransfer& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(*data.bits, "m_Bits", kBitMaskFieldFlag | kHiddenFieldFlag);
        if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
        {
            if (transfer.IsVersionSmallerOrEqual(1) && (*data.bits & (1u << 5)) != 0)
                *data.bits |= 0xFFFF0000u;
        }
    }
};
