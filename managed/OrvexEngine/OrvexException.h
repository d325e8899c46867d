#pragma once

// OrvexEngine.OrvexException: the engine's own exception, raised by the core
// by name with a formatted message. Always carries the result code 0x80004003.

#include "Platform/Zembla/corlib/Exception.h"

namespace OrvexEngine
{
class OrvexException : public zembla::Exception
{
    ZEMBLA_CLASS(OrvexException, zembla::Exception)
public:
    void Ctor();
    void Ctor(zembla::Ref<zembla::String> message);
    void Ctor(zembla::Ref<zembla::String> message, zembla::Ref<zembla::Exception> innerException);
};
} // namespace OrvexEngine
