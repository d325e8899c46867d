#pragma once

#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"

// Where the streamed data of an asset lives: a range of a file beside the
// serialized file.
struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    EngineString path;

    static const char* GetTypeString() { return "StreamingInfo"; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
        transfer.Align();
    }
};
