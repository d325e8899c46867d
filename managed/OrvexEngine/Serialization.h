#pragma once

// What the core's serializer reads on script classes besides their fields:
// the attribute that serializes a non-public field, and the interface whose
// two callbacks run before an object's fields are written and after they
// were read.

#include "Platform/Zembla/corlib/CoreClasses.h"

namespace OrvexEngine
{
class SerializeField : public zembla::Attribute
{
    ZEMBLA_CLASS(SerializeField, zembla::Attribute)
};

class ISerializationCallbackReceiver
{
    ZEMBLA_INTERFACE(ISerializationCallbackReceiver)
public:
    virtual void OnBeforeSerialize() = 0;
    virtual void OnAfterDeserialize() = 0;

protected:
    ~ISerializationCallbackReceiver() = default;
};
} // namespace OrvexEngine
