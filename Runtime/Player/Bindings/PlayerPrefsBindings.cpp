// Native side of the PlayerPrefs bindings of the scripting API: managed
// strings become UTF-8 (a null string is the empty text) before the
// preference store sees them.

#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Player/Settings/PlayerPrefs.h"
#include "managed/OrvexEngine/PlayerPrefs.h"

namespace OrvexEngine
{
namespace
{
// Passes calls from managed code on to the preference store, converting strings on the way in and,
// for GetString, on the way out. RegisterPlayerPrefsBindings ties each function to the managed
// method it serves, so the store is reached from scripts only once that has run.
bool PlayerPrefs_CUSTOM_TrySetSetString(zembla::String* key, zembla::String* value)
{
    return PlayerPrefsSetString(ScriptingStringRefToCpp(key), ScriptingStringRefToCpp(value));
}

zembla::String* PlayerPrefs_CUSTOM_GetString(zembla::String* key, zembla::String* defaultValue)
{
    // Keeps the text in a local, so that data() stays valid while the managed string is built from
    // it. Passing the length means the text does not have to end at a zero byte.
    const EngineString text =
        PlayerPrefsGetString(ScriptingStringRefToCpp(key), ScriptingStringRefToCpp(defaultValue));
    return ScriptingStringNewWithLength(text.data(), text.size());
}

bool PlayerPrefs_CUSTOM_HasKey(zembla::String* key)
{
    return PlayerPrefsHasKey(ScriptingStringRefToCpp(key));
}

void PlayerPrefs_CUSTOM_DeleteAll()
{
    PlayerPrefsDeleteAll();
}
} // namespace

// The name, the template argument and the function in each call belong together and must be
// changed together.
void RegisterPlayerPrefsBindings()
{
    RegisterNativeBinding<PlayerPrefs_TrySetSetString>("OrvexEngine.PlayerPrefs::TrySetSetString",
                                                       &PlayerPrefs_CUSTOM_TrySetSetString);
    RegisterNativeBinding<PlayerPrefs_GetString>("OrvexEngine.PlayerPrefs::GetString",
                                                 &PlayerPrefs_CUSTOM_GetString);
    RegisterNativeBinding<PlayerPrefs_HasKey>("OrvexEngine.PlayerPrefs::HasKey", &PlayerPrefs_CUSTOM_HasKey);
    RegisterNativeBinding<PlayerPrefs_DeleteAll>("OrvexEngine.PlayerPrefs::DeleteAll",
                                                 &PlayerPrefs_CUSTOM_DeleteAll);
}

ORVEX_NATIVE_BINDING_UNIT(PlayerPrefsBindings);
} // namespace OrvexEngine
