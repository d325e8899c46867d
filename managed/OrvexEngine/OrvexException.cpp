/*
 * Defines the three constructors of the engine's exception and describes the type to the runtime.
 * Each one runs the matching base constructor first and sets the result code last, so the engine's
 * code is the one that stays.
 */
#include "managed/OrvexEngine/OrvexException.h"

namespace OrvexEngine
{
namespace
{
// The value exceeds the int32_t maximum, so the cast stores it as the negative -2147467261 with
// the same bits.
constexpr int32_t kResultCode = static_cast<int32_t>(0x80004003);
constexpr uint32_t kConstructorFlags =
    zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName | zembla::kMethodAttrRTSpecialName;
} // namespace

void OrvexException::Ctor()
{
    Exception::Ctor(zembla::String::FromUtf8("An error occurred in the engine."));
    _HResult = kResultCode;
}

void OrvexException::Ctor(zembla::Ref<zembla::String> message)
{
    Exception::Ctor(message);
    _HResult = kResultCode;
}

void OrvexException::Ctor(zembla::Ref<zembla::String> message, zembla::Ref<zembla::Exception> innerException)
{
    Exception::Ctor(message, innerException);
    _HResult = kResultCode;
}

void ZemblaDescribe(zembla::ClassBuilder<OrvexException>& c)
{
    using zembla::Ref;
    c.Name("OrvexEngine", "OrvexException")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    // Ctor is overloaded, so each cast picks the overload whose address is registered.
    c.Method<static_cast<void (OrvexException::*)()>(&OrvexException::Ctor)>(".ctor", kConstructorFlags);
    c.Method<static_cast<void (OrvexException::*)(Ref<zembla::String>)>(&OrvexException::Ctor)>(
        ".ctor", kConstructorFlags);
    c.Method<static_cast<void (OrvexException::*)(Ref<zembla::String>, Ref<zembla::Exception>)>(
        &OrvexException::Ctor)>(".ctor", kConstructorFlags);
}
ZEMBLA_REGISTER(OrvexException);
} // namespace OrvexEngine
