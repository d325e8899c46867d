#pragma once

// A skin the built-in resources answer as the default GUI skin while the
// scope lives: the resource table is filled with the skin's instance ID in
// the skin's row (every other row names nothing), and emptied again at the
// end, which destroys the skin. GUI passes that begin through
// `GUIUtility.BeginGUI` install it, as the player's passes install the one
// its Data folder carries.

#include <cstdint>

#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Objects/BaseClasses/PersistentManagerInterface.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/GUI.h"
#include "managed/OrvexEngine/GUISkin.h"
#include "managed/OrvexEngine/tests/GUILayoutTestSupport.h"

namespace OrvexEngine::testing
{
class BuiltinSkinScope
{
public:
    BuiltinSkinScope()
    {
        skin = zembla::Ref<GUISkin>::FromObject(
            ScriptableObject::CreateInstanceFromType(zembla::Ref<zembla::Object>(TypeOf<GUISkin>()))
                .AsObject());
        SkinRowOnly ids(skin->GetInstanceID());
        IPersistentManager* previous = GetPersistentManagerInterface();
        SetPersistentManagerInterface(&ids);
        GetBuiltinResourceManager().InitializeResources();
        SetPersistentManagerInterface(previous);
    }
    ~BuiltinSkinScope()
    {
        GUI::s_Skin = nullptr;
        GUISkin::current = nullptr;
        ReleaseSkinStyles(*skin);
        GetBuiltinResourceManager().DestroyAllResources();
    }
    BuiltinSkinScope(const BuiltinSkinScope&) = delete;
    BuiltinSkinScope& operator=(const BuiltinSkinScope&) = delete;

    zembla::Ref<GUISkin> skin;

private:
    // Answers the skin's row of the default-resources file with the skin and
    // knows nothing else.
    class SkinRowOnly : public IPersistentManager
    {
    public:
        explicit SkinRowOnly(int32_t skinID) : m_SkinID(skinID) {}
        ::Object* LoadObject(int32_t) override { return nullptr; }
        ::Object* LoadObjectThreaded(int32_t) override { return nullptr; }
        ::Object* FindObjectBeingIntegrated(int32_t) override { return nullptr; }
        bool IsObjectAvailable(int32_t) override { return false; }
        void UnbindObjectFromFile(int32_t, int) override {}
        int32_t FileIDAndPathIDToInstanceID(int32_t, int64_t) override { return 0; }
        void InstanceIDToFileIDAndPathID(int32_t, int32_t& fileID, int64_t& pathID) override
        {
            fileID = 0;
            pathID = 0;
        }
        int32_t InstanceIDFromPathAndLocalID(const char*, int64_t localID) override
        {
            return localID == kSkinLocalID ? m_SkinID : 0;
        }
        void LoadObjectListThreaded(const int32_t*, int) override {}
        int LoadFileCompletely(const char*) override { return 0; }
        void ReserveLowInstanceIDs() override {}

    private:
        static constexpr int64_t kSkinLocalID = 11000;
        int32_t m_SkinID;
    };
};
} // namespace OrvexEngine::testing
