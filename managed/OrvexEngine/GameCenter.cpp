/*
 * Forwards the game-center calls to native functions. A method here holds a static slot built from
 * the full managed signature of its native counterpart and calls through it, so the string and the
 * Function type have to describe the same function. The GameCenterPlatform calls are static and
 * pass no object, while the GcLeaderboard calls pass this, whose m_InternalLeaderboard field is
 * the native holder. The describe functions give both classes their managed names.
 */
#include "managed/OrvexEngine/GameCenter.h"

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;

bool GameCenterPlatform::Internal_Authenticated()
{
    static constinit BindingSlot<GameCenterPlatform_Internal_Authenticated::Function> s_Binding{
        "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated()"};
    // The native side answers with an int32_t, so any non-zero value becomes true: 1 and 2 both
    // give true, 0 gives false.
    return s_Binding() != 0;
}

Ref<zembla::String> GameCenterPlatform::Internal_UserName()
{
    static constinit BindingSlot<GameCenterPlatform_Internal_UserName::Function> s_Binding{
        "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName()"};
    // The native call returns a raw String pointer; it is wrapped in a Ref before it leaves the
    // wrapper.
    return Ref<zembla::String>(s_Binding());
}

Ref<zembla::String> GameCenterPlatform::Internal_UserID()
{
    static constinit BindingSlot<GameCenterPlatform_Internal_UserID::Function> s_Binding{
        "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID()"};
    return Ref<zembla::String>(s_Binding());
}

bool GameCenterPlatform::Internal_Underage()
{
    static constinit BindingSlot<GameCenterPlatform_Internal_Underage::Function> s_Binding{
        "OrvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage()"};
    return s_Binding() != 0;
}

void GcLeaderboard::Internal_LoadScores(Ref<zembla::String> category, int32_t from, int32_t count, int32_t playerScope,
                                        int32_t timeScope)
{
    static constinit BindingSlot<GcLeaderboard_Internal_LoadScores::Function> s_Binding{
        "OrvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores(System.String,System.Int32,"
        "System.Int32,System.Int32,System.Int32)"};
    s_Binding(this, category.Get(), from, count, playerScope, timeScope);
}

bool GcLeaderboard::Loading()
{
    static constinit BindingSlot<GcLeaderboard_Loading::Function> s_Binding{
        "OrvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading()"};
    return s_Binding(this) != 0;
}

// Finalize runs this too. The wrapper neither tests nor clears m_InternalLeaderboard and leaves
// the holder to the native call.
void GcLeaderboard::Dispose()
{
    static constinit BindingSlot<GcLeaderboard_Dispose::Function> s_Binding{
        "OrvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose()"};
    s_Binding(this);
}

void ZemblaDescribe(zembla::ClassBuilder<GameCenterPlatform>& c)
{
    c.Name("OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<GcLeaderboard>& c)
{
    c.Name("OrvexEngine.SocialPlatforms.GameCenter", "GcLeaderboard").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    // Registers the pointer under its own field name, as private.
    ZEMBLA_FIELD(c, GcLeaderboard, m_InternalLeaderboard, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(GameCenterPlatform);
ZEMBLA_REGISTER(GcLeaderboard);
} // namespace OrvexEngine
