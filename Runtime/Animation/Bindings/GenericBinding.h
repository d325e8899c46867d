#pragma once

#include <cstdint>

#include "Runtime/Objects/BaseClasses/PPtr.h"

class Object;

// What one curve of a clip's muscle clip animates: the hashed transform
// path, the attribute (a property hash, or 1 position, 2 rotation, 3 scale
// on a Transform), the script of a script property, the class ID of the
// animated component, the custom binding type and whether the curve holds
// object references.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    PPtr<Object> script;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    static const char* GetTypeString() { return "GenericBinding"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(script, "script");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};
static_assert(sizeof(GenericBinding) == 16, "bindings are kept and walked as 16-byte records");
