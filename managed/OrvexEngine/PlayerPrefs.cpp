/*
 * Gives scripts string preferences by passing each call to the engine's store through binding
 * slots. Nothing is cached here, so every read and key test goes to the store. Writing has two
 * layers: one reports refusal as false, and the other turns that into an exception.
 */
#include "managed/OrvexEngine/PlayerPrefs.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ManagedThrow.h"

namespace OrvexEngine
{
void PrefsException::Ctor(zembla::Ref<zembla::String> error)
{
    Exception::Ctor(error);
}

void ZemblaDescribe(zembla::ClassBuilder<PrefsException>& c)
{
    c.Name("OrvexEngine", "PrefsException").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    // ".ctor" is the runtime's reserved constructor name, which is why it needs RTSpecialName as
    // well as SpecialName.
    c.Method<&PrefsException::Ctor>(".ctor", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName |
                                                 zembla::kMethodAttrRTSpecialName);
}
ZEMBLA_REGISTER(PrefsException);

bool PlayerPrefs::TrySetSetString(zembla::Ref<zembla::String> key, zembla::Ref<zembla::String> value)
{
    static constinit zembla::BindingSlot<PlayerPrefs_TrySetSetString::Function> s_Binding{
        "OrvexEngine.PlayerPrefs::TrySetSetString(System.String,System.String)"};
    return s_Binding(key.Get(), value.Get());
}

void PlayerPrefs::SetString(zembla::Ref<zembla::String> key, zembla::Ref<zembla::String> value)
{
    // Callers that would rather test a result than catch an exception can call TrySetSetString
    // directly.
    if (!TrySetSetString(key, value))
        zembla::Raise(
            zembla::New<PrefsException>(zembla::String::FromUtf8("Could not store preference value")));
}

// A missing key and a stored value equal to the default look the same to the caller; HasKey tells
// them apart.
zembla::Ref<zembla::String> PlayerPrefs::GetString(zembla::Ref<zembla::String> key,
                                                   zembla::Ref<zembla::String> defaultValue)
{
    static constinit zembla::BindingSlot<PlayerPrefs_GetString::Function> s_Binding{
        "OrvexEngine.PlayerPrefs::GetString(System.String,System.String)"};
    return zembla::Ref<zembla::String>(s_Binding(key.Get(), defaultValue.Get()));
}

zembla::Ref<zembla::String> PlayerPrefs::GetString(zembla::Ref<zembla::String> key)
{
    return GetString(key, zembla::String::Empty());
}

bool PlayerPrefs::HasKey(zembla::Ref<zembla::String> key)
{
    static constinit zembla::BindingSlot<PlayerPrefs_HasKey::Function> s_Binding{
        "OrvexEngine.PlayerPrefs::HasKey(System.String)"};
    return s_Binding(key.Get());
}

// Takes no key: it clears the whole store, not one entry.
void PlayerPrefs::DeleteAll()
{
    static constinit zembla::BindingSlot<PlayerPrefs_DeleteAll::Function> s_Binding{
        "OrvexEngine.PlayerPrefs::DeleteAll()"};
    s_Binding();
}
} // namespace OrvexEngine
