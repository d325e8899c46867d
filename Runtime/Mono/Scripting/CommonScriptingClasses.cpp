/*
 * Keeps one static table of engine script classes and methods, resolved by name from the engine
 * assembly. A constant array of rows says what to look up, by which resolver, and which member of
 * the table receives the result, so filling is a single loop. GetCommonScriptingClasses fills the
 * table on first use and registers the fill and release functions as callbacks; a released table
 * is filled again by the fill callback or by the next request. The table and its filled flag are
 * the shared state, and both functions change them together.
 */
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"

#include <cstring>

#include "Runtime/Mono/Scripting/ScriptingManager.h"

namespace
{
// The kind settles two things for a row: whether a class or a method is wanted, and whether the
// Require or the Lookup function resolves it. The switch in FillTable has one case for each value,
// so a new kind needs a case there; without one its rows would be passed over and their entries
// would stay zero.
enum RowKind
{
    // Resolved through RequireScriptingClass and stored through classEntry.
    kRequiredClass,
    // Resolved through LookupScriptingClass. Code that uses such an entry should be ready for a
    // class that is absent.
    kOptionalClass,
    // Requirement is stated per row, not per class: Camera is an optional class while its three
    // methods, such as FireOnPreCull, are required.
    kRequiredMethod,
    // The reverse mix occurs too: ISerializationCallbackReceiver is a required class whose two
    // methods are optional.
    kOptionalMethod,
};

// One lookup and the place its result goes. Exactly one of the two entry pointers is set, and it
// must agree with the kind, because FillTable goes by the kind alone and does not test the
// pointer. For example, the Camera class row sets classEntry to the camera member and leaves
// methodName and methodEntry null, while the FireOnPreCull row names the method, leaves classEntry
// null and sets methodEntry.
struct Row
{
    // Must match the entry that is set: a method kind on a class row would write through a null
    // member pointer, which is undefined behaviour.
    RowKind kind;
    // The full dotted namespace, nested parts included, as in "OrvexEngine.Rendering". The word
    // namespace itself is reserved in C++ and could not be the member's name.
    const char* namespaze;
    // The simple name without its namespace. Method rows carry it as well, so they do not depend
    // on a class row: Application and AudioSettings appear with methods only and have no class
    // row.
    const char* className;
    // Null in class rows. Methods are identified by name only; a row has no place for a parameter
    // list, so it cannot tell overloads apart.
    const char* methodName;
    // A pointer to member names a field of CommonScriptingClasses without naming an object; it is
    // joined with s_Table when the row is resolved. Its type admits only class entries, so the
    // compiler rejects a row that puts a method member here.
    ScriptingClassPtr CommonScriptingClasses::*classEntry;
    // The counterpart for methods, null in class rows. Two rows must not share a member: the later
    // one would overwrite the result of the earlier.
    ScriptingMethodPtr CommonScriptingClasses::*methodEntry;
};

// Every row is resolved in this one assembly, since rows have no assembly column. A class that
// lives elsewhere cannot be added as a plain row.
constexpr const char* kEngineAssembly = "OrvexEngine.dll";

// In fill order: by the class name below "OrvexEngine", ignoring case, each
// class's methods right after it.
const Row kRows[] = {
    {kOptionalClass, "OrvexEngine", "_AndroidJNIHelper", nullptr,
     &CommonScriptingClasses::androidJNIHelperInternal, nullptr},
    {kOptionalClass, "OrvexEngine", "AndroidJNIHelper", nullptr, &CommonScriptingClasses::androidJNIHelper,
     nullptr},
    {kRequiredClass, "OrvexEngine", "AnimationCurve", nullptr, &CommonScriptingClasses::animationCurve,
     nullptr},
    {kOptionalClass, "OrvexEngine", "Animator", nullptr, &CommonScriptingClasses::animator, nullptr},
    {kRequiredMethod, "OrvexEngine", "Application", "CallLogCallback", nullptr,
     &CommonScriptingClasses::applicationCallLogCallback},
    {kRequiredClass, "OrvexEngine", "AssemblyIsEditorAssembly", nullptr,
     &CommonScriptingClasses::assemblyIsEditorAssembly, nullptr},
    {kRequiredClass, "OrvexEngine", "AssetBundleCreateRequest", nullptr,
     &CommonScriptingClasses::assetBundleCreateRequest, nullptr},
    {kRequiredClass, "OrvexEngine", "AssetBundleRequest", nullptr,
     &CommonScriptingClasses::assetBundleRequest, nullptr},
    {kRequiredClass, "OrvexEngine", "AsyncOperation", nullptr, &CommonScriptingClasses::asyncOperation,
     nullptr},
    {kRequiredMethod, "OrvexEngine", "AttributeHelperEngine", "CheckIsEditorScript", nullptr,
     &CommonScriptingClasses::attributeHelperEngineCheckIsEditorScript},
    {kRequiredMethod, "OrvexEngine", "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion",
     nullptr, &CommonScriptingClasses::attributeHelperEngineGetParentTypeDisallowingMultipleInclusion},
    {kRequiredMethod, "OrvexEngine", "AttributeHelperEngine", "GetRequiredComponents", nullptr,
     &CommonScriptingClasses::attributeHelperEngineGetRequiredComponents},
    {kRequiredMethod, "OrvexEngine", "AudioSettings", "InvokeOnAudioConfigurationChanged", nullptr,
     &CommonScriptingClasses::audioSettingsInvokeOnAudioConfigurationChanged},
    {kRequiredClass, "OrvexEngine", "BitStream", nullptr, &CommonScriptingClasses::bitStream, nullptr},
    {kOptionalClass, "OrvexEngine", "BoneWeight", nullptr, &CommonScriptingClasses::boneWeight, nullptr},
    {kOptionalClass, "OrvexEngine", "Bounds", nullptr, &CommonScriptingClasses::bounds, nullptr},
    {kOptionalClass, "OrvexEngine", "CacheIndex", nullptr, &CommonScriptingClasses::cacheIndex, nullptr},
    {kOptionalClass, "OrvexEngine", "Camera", nullptr, &CommonScriptingClasses::camera, nullptr},
    {kRequiredMethod, "OrvexEngine", "Camera", "FireOnPostRender", nullptr,
     &CommonScriptingClasses::cameraFireOnPostRender},
    {kRequiredMethod, "OrvexEngine", "Camera", "FireOnPreCull", nullptr,
     &CommonScriptingClasses::cameraFireOnPreCull},
    {kRequiredMethod, "OrvexEngine", "Camera", "FireOnPreRender", nullptr,
     &CommonScriptingClasses::cameraFireOnPreRender},
    {kOptionalClass, "OrvexEngine", "Color", nullptr, &CommonScriptingClasses::color, nullptr},
    {kOptionalClass, "OrvexEngine", "Color32", nullptr, &CommonScriptingClasses::color32, nullptr},
    {kRequiredClass, "OrvexEngine", "Component", nullptr, &CommonScriptingClasses::component, nullptr},
    {kRequiredClass, "OrvexEngine", "Coroutine", nullptr, &CommonScriptingClasses::coroutine, nullptr},
    {kRequiredMethod, "OrvexEngine", "CullingGroup", "SendEvents", nullptr,
     &CommonScriptingClasses::cullingGroupSendEvents},
    {kOptionalClass, "OrvexEngine", "Display", nullptr, &CommonScriptingClasses::display, nullptr},
    {kRequiredMethod, "OrvexEngine", "Display", "FireDisplaysUpdated", nullptr,
     &CommonScriptingClasses::displayFireDisplaysUpdated},
    {kRequiredMethod, "OrvexEngine", "Display", "RecreateDisplayList", nullptr,
     &CommonScriptingClasses::displayRecreateDisplayList},
    {kRequiredClass, "OrvexEngine.Experimental.Director", "Playable", nullptr,
     &CommonScriptingClasses::playable, nullptr},
    {kRequiredClass, "OrvexEngine", "Gradient", nullptr, &CommonScriptingClasses::gradient, nullptr},
    {kOptionalClass, "OrvexEngine", "GradientAlphaKey", nullptr, &CommonScriptingClasses::gradientAlphaKey,
     nullptr},
    {kOptionalClass, "OrvexEngine", "GradientColorKey", nullptr, &CommonScriptingClasses::gradientColorKey,
     nullptr},
    {kOptionalClass, "OrvexEngine", "HideInInspector", nullptr, &CommonScriptingClasses::hideInInspector,
     nullptr},
    {kRequiredClass, "OrvexEngine", "HostData", nullptr, &CommonScriptingClasses::hostData, nullptr},
    {kOptionalClass, "OrvexEngine", "ImageEffectOpaque", nullptr, &CommonScriptingClasses::imageEffectOpaque,
     nullptr},
    {kOptionalClass, "OrvexEngine", "ImageEffectTransformsToLDR", nullptr,
     &CommonScriptingClasses::imageEffectTransformsToLDR, nullptr},
    {kRequiredClass, "OrvexEngine.iOS", "ADBannerView", nullptr, &CommonScriptingClasses::adBannerView,
     nullptr},
    {kRequiredMethod, "OrvexEngine.iOS", "ADBannerView", "FireBannerFailedToLoad", nullptr,
     &CommonScriptingClasses::adBannerViewFireBannerFailedToLoad},
    {kRequiredMethod, "OrvexEngine.iOS", "ADBannerView", "FireBannerWasClicked", nullptr,
     &CommonScriptingClasses::adBannerViewFireBannerWasClicked},
    {kRequiredMethod, "OrvexEngine.iOS", "ADBannerView", "FireBannerWasLoaded", nullptr,
     &CommonScriptingClasses::adBannerViewFireBannerWasLoaded},
    {kRequiredClass, "OrvexEngine.iOS", "ADInterstitialAd", nullptr,
     &CommonScriptingClasses::adInterstitialAd, nullptr},
    {kRequiredMethod, "OrvexEngine.iOS", "ADInterstitialAd", "FireInterstitialWasLoaded", nullptr,
     &CommonScriptingClasses::adInterstitialAdFireInterstitialWasLoaded},
    {kRequiredMethod, "OrvexEngine.iOS", "ADInterstitialAd", "FireInterstitialWasViewed", nullptr,
     &CommonScriptingClasses::adInterstitialAdFireInterstitialWasViewed},
    {kRequiredClass, "OrvexEngine.iOS", "LocalNotification", nullptr,
     &CommonScriptingClasses::localNotification, nullptr},
    {kOptionalClass, "OrvexEngine.iOS", "OnDemandResourcesRequest", nullptr,
     &CommonScriptingClasses::onDemandResourcesRequest, nullptr},
    {kRequiredClass, "OrvexEngine.iOS", "RemoteNotification", nullptr,
     &CommonScriptingClasses::remoteNotification, nullptr},
    {kRequiredClass, "OrvexEngine", "ISerializationCallbackReceiver", nullptr,
     &CommonScriptingClasses::iSerializationCallbackReceiver, nullptr},
    {kOptionalMethod, "OrvexEngine", "ISerializationCallbackReceiver", "OnAfterDeserialize", nullptr,
     &CommonScriptingClasses::onAfterDeserialize},
    {kOptionalMethod, "OrvexEngine", "ISerializationCallbackReceiver", "OnBeforeSerialize", nullptr,
     &CommonScriptingClasses::onBeforeSerialize},
    {kRequiredClass, "OrvexEngine", "Keyframe", nullptr, &CommonScriptingClasses::keyframe, nullptr},
    {kOptionalClass, "OrvexEngine", "LayerMask", nullptr, &CommonScriptingClasses::layerMask, nullptr},
    {kOptionalClass, "OrvexEngine", "LOD", nullptr, &CommonScriptingClasses::lod, nullptr},
    {kOptionalClass, "OrvexEngine", "Matrix4x4", nullptr, &CommonScriptingClasses::matrix4x4, nullptr},
    {kRequiredClass, "OrvexEngine", "MonoBehaviour", nullptr, &CommonScriptingClasses::monoBehaviour,
     nullptr},
    {kRequiredClass, "OrvexEngine", "NetworkMessageInfo", nullptr,
     &CommonScriptingClasses::networkMessageInfo, nullptr},
    {kRequiredClass, "OrvexEngine", "NetworkPlayer", nullptr, &CommonScriptingClasses::networkPlayer,
     nullptr},
    {kRequiredClass, "OrvexEngine", "NetworkViewID", nullptr, &CommonScriptingClasses::networkViewID,
     nullptr},
    {kRequiredClass, "OrvexEngine", "Object", nullptr, &CommonScriptingClasses::engineObject, nullptr},
    {kRequiredClass, "OrvexEngine", "OrvexException", nullptr, &CommonScriptingClasses::orvexException,
     nullptr},
    {kOptionalClass, "OrvexEngine", "ProceduralPropertyDescription", nullptr,
     &CommonScriptingClasses::proceduralPropertyDescription, nullptr},
    {kOptionalClass, "OrvexEngine", "Quaternion", nullptr, &CommonScriptingClasses::quaternion, nullptr},
    {kOptionalClass, "OrvexEngine", "Rect", nullptr, &CommonScriptingClasses::rect, nullptr},
    {kOptionalClass, "OrvexEngine", "RectOffset", nullptr, &CommonScriptingClasses::rectOffset, nullptr},
    {kRequiredMethod, "OrvexEngine", "RectTransform", "SendReapplyDrivenProperties", nullptr,
     &CommonScriptingClasses::rectTransformSendReapplyDrivenProperties},
    {kOptionalClass, "OrvexEngine.Rendering", "CommandBuffer", nullptr,
     &CommonScriptingClasses::commandBuffer, nullptr},
    {kOptionalClass, "OrvexEngine.Rendering", "GraphicsDeviceType", nullptr,
     &CommonScriptingClasses::graphicsDeviceType, nullptr},
    {kOptionalClass, "OrvexEngine.Rendering", "ReflectionProbeBlendInfo", nullptr,
     &CommonScriptingClasses::reflectionProbeBlendInfo, nullptr},
    {kOptionalClass, "OrvexEngine.Rendering", "SphericalHarmonicsL2", nullptr,
     &CommonScriptingClasses::sphericalHarmonicsL2, nullptr},
    {kOptionalClass, "OrvexEngine", "RenderTexture", nullptr, &CommonScriptingClasses::renderTexture,
     nullptr},
    {kOptionalClass, "OrvexEngine", "Resolution", nullptr, &CommonScriptingClasses::resolution, nullptr},
    {kRequiredClass, "OrvexEngine", "ResourceRequest", nullptr, &CommonScriptingClasses::resourceRequest,
     nullptr},
    {kRequiredClass, "OrvexEngine", "RPC", nullptr, &CommonScriptingClasses::rpc, nullptr},
    {kRequiredClass, "OrvexEngine", "ScriptableObject", nullptr, &CommonScriptingClasses::scriptableObject,
     nullptr},
    {kRequiredMethod, "OrvexEngine", "SendMouseEvents", "DoSendMouseEvents", nullptr,
     &CommonScriptingClasses::sendMouseEventsDoSendMouseEvents},
    {kRequiredMethod, "OrvexEngine", "SendMouseEvents", "SetMouseMoved", nullptr,
     &CommonScriptingClasses::sendMouseEventsSetMouseMoved},
    {kRequiredClass, "OrvexEngine.Serialization", "FormerlySerializedAsAttribute", nullptr,
     &CommonScriptingClasses::formerlySerializedAs, nullptr},
    {kOptionalClass, "OrvexEngine", "SerializeField", nullptr, &CommonScriptingClasses::serializeField,
     nullptr},
    {kOptionalClass, "OrvexEngine", "SerializePrivateVariables", nullptr,
     &CommonScriptingClasses::serializePrivateVariables, nullptr},
    {kRequiredClass, "OrvexEngine", "SetupCoroutine", nullptr, &CommonScriptingClasses::setupCoroutine,
     nullptr},
    {kRequiredMethod, "OrvexEngine", "SetupCoroutine", "InvokeMember", nullptr,
     &CommonScriptingClasses::setupCoroutineInvokeMember},
    {kRequiredClass, "OrvexEngine", "SharedBetweenAnimatorsAttribute", nullptr,
     &CommonScriptingClasses::sharedBetweenAnimatorsAttribute, nullptr},
    {kRequiredClass, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", nullptr,
     &CommonScriptingClasses::gameCenterPlatform, nullptr},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",
     "AchievementCallbackWrapper", nullptr,
     &CommonScriptingClasses::gameCenterPlatformAchievementCallbackWrapper},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",
     "AuthenticateCallbackWrapper", nullptr,
     &CommonScriptingClasses::gameCenterPlatformAuthenticateCallbackWrapper},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",
     "ClearAchievementDescriptions", nullptr,
     &CommonScriptingClasses::gameCenterPlatformClearAchievementDescriptions},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ClearFriends", nullptr,
     &CommonScriptingClasses::gameCenterPlatformClearFriends},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ClearUsers", nullptr,
     &CommonScriptingClasses::gameCenterPlatformClearUsers},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",
     "LeaderboardCallbackWrapper", nullptr,
     &CommonScriptingClasses::gameCenterPlatformLeaderboardCallbackWrapper},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "PopulateLocalUser",
     nullptr, &CommonScriptingClasses::gameCenterPlatformPopulateLocalUser},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",
     "ProgressCallbackWrapper", nullptr, &CommonScriptingClasses::gameCenterPlatformProgressCallbackWrapper},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SafeSetUserImage",
     nullptr, &CommonScriptingClasses::gameCenterPlatformSafeSetUserImage},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ScoreCallbackWrapper",
     nullptr, &CommonScriptingClasses::gameCenterPlatformScoreCallbackWrapper},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",
     "ScoreLoaderCallbackWrapper", nullptr,
     &CommonScriptingClasses::gameCenterPlatformScoreLoaderCallbackWrapper},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",
     "SetAchievementDescription", nullptr,
     &CommonScriptingClasses::gameCenterPlatformSetAchievementDescription},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",
     "SetAchievementDescriptionImage", nullptr,
     &CommonScriptingClasses::gameCenterPlatformSetAchievementDescriptionImage},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetFriendImage",
     nullptr, &CommonScriptingClasses::gameCenterPlatformSetFriendImage},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetFriends", nullptr,
     &CommonScriptingClasses::gameCenterPlatformSetFriends},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetUser", nullptr,
     &CommonScriptingClasses::gameCenterPlatformSetUser},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetUserImage", nullptr,
     &CommonScriptingClasses::gameCenterPlatformSetUserImage},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",
     "TriggerAchievementDescriptionCallback", nullptr,
     &CommonScriptingClasses::gameCenterPlatformTriggerAchievementDescriptionCallback},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",
     "TriggerFriendsCallbackWrapper", nullptr,
     &CommonScriptingClasses::gameCenterPlatformTriggerFriendsCallbackWrapper},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",
     "TriggerResetAchievementCallback", nullptr,
     &CommonScriptingClasses::gameCenterPlatformTriggerResetAchievementCallback},
    {kRequiredMethod, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",
     "TriggerUsersCallbackWrapper", nullptr,
     &CommonScriptingClasses::gameCenterPlatformTriggerUsersCallbackWrapper},
    {kRequiredClass, "OrvexEngine.SocialPlatforms.GameCenter", "GcAchievementData", nullptr,
     &CommonScriptingClasses::gcAchievementData, nullptr},
    {kRequiredClass, "OrvexEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", nullptr,
     &CommonScriptingClasses::gcAchievementDescriptionData, nullptr},
    {kRequiredClass, "OrvexEngine.SocialPlatforms.GameCenter", "GcScoreData", nullptr,
     &CommonScriptingClasses::gcScoreData, nullptr},
    {kRequiredClass, "OrvexEngine.SocialPlatforms.GameCenter", "GcUserProfileData", nullptr,
     &CommonScriptingClasses::gcUserProfileData, nullptr},
    {kRequiredMethod, "OrvexEngine", "StackTraceUtility", "ExtractStackTrace", nullptr,
     &CommonScriptingClasses::stackTraceUtilityExtractStackTrace},
    {kRequiredMethod, "OrvexEngine", "StackTraceUtility", "PostprocessStacktrace", nullptr,
     &CommonScriptingClasses::stackTraceUtilityPostprocessStacktrace},
    {kRequiredMethod, "OrvexEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal", nullptr,
     &CommonScriptingClasses::stackTraceUtilityExtractStringFromExceptionInternal},
    {kRequiredMethod, "OrvexEngine", "StackTraceUtility", "SetProjectFolder", nullptr,
     &CommonScriptingClasses::stackTraceUtilitySetProjectFolder},
    {kRequiredClass, "OrvexEngine", "StateMachineBehaviour", nullptr,
     &CommonScriptingClasses::stateMachineBehaviour, nullptr},
    {kRequiredMethod, "OrvexEngine", "UnhandledExceptionHandler", "RegisterUECatcher", nullptr,
     &CommonScriptingClasses::unhandledExceptionHandlerRegisterUECatcher},
    {kOptionalClass, "OrvexEngine", "Vector2", nullptr, &CommonScriptingClasses::vector2, nullptr},
    {kOptionalClass, "OrvexEngine", "Vector3", nullptr, &CommonScriptingClasses::vector3, nullptr},
    {kOptionalClass, "OrvexEngine", "Vector4", nullptr, &CommonScriptingClasses::vector4, nullptr},
    {kRequiredClass, "OrvexEngine", "WaitForEndOfFrame", nullptr, &CommonScriptingClasses::waitForEndOfFrame,
     nullptr},
    {kRequiredClass, "OrvexEngine", "WaitForFixedUpdate", nullptr,
     &CommonScriptingClasses::waitForFixedUpdate, nullptr},
    {kRequiredClass, "OrvexEngine", "WaitForSeconds", nullptr, &CommonScriptingClasses::waitForSeconds,
     nullptr},
    {kOptionalClass, "OrvexEngine", "WWW", nullptr, &CommonScriptingClasses::www, nullptr},
};
// Adding or removing a row means changing this number as well, which catches a row lost or doubled
// by accident. It counts rows only: it does not show that each member of CommonScriptingClasses
// has one, and a member without a row simply stays zero after a fill.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == 121, "one row per class and method of the table");

// The single instance behind every reference handed out. It is cleared and refilled in place, so a
// reference stays bound to the same storage, but a class or method pointer copied from it earlier
// does not follow a later fill.
CommonScriptingClasses s_Table;
// True from the end of a fill until the next release. It speaks for the table as a whole and says
// nothing about single entries, which may hold null when an optional lookup finds nothing.
bool s_Filled = false;

// Resolves all rows into s_Table from a cleared start. It does not look at s_Filled, so calling it
// on a filled table repeats every lookup; that makes it usable both for the first request and as
// the registered callback. It takes no arguments and works only on the file's static state.
void FillTable()
{
    // Clearing first means nothing from an earlier fill survives, not even in members that no row
    // writes. Zero bytes read back as null pointers on the usual platforms. The cast to void*
    // states that the struct is deliberately treated as raw bytes, which holds only while it has
    // plain members such as pointers.
    std::memset(static_cast<void*>(&s_Table), 0, sizeof(s_Table));
    // Rows are taken in array order and each stands alone: no lookup uses the result of an earlier
    // row. The order therefore decides only the sequence of the lookups, not which member receives
    // what.
    for (const Row& row : kRows)
    {
        // The kind selects the resolver and the type of entry written; the result is stored as
        // returned, with no check at this point.
        switch (row.kind)
        {
        case kRequiredClass:
            // The member access row.classEntry binds tighter than the .* operator, so this reads
            // as s_Table.*(row.classEntry). For the AnimationCurve row it assigns
            // s_Table.animationCurve.
            s_Table.*row.classEntry = RequireScriptingClass(kEngineAssembly, row.namespaze, row.className);
            break;
        case kOptionalClass:
            // Same store as for a required class; only the resolver differs, so the table itself
            // does not record whether an entry was optional.
            s_Table.*row.classEntry = LookupScriptingClass(kEngineAssembly, row.namespaze, row.className);
            break;
        case kRequiredMethod:
            // The class is named again here instead of being read from the table, which is why a
            // method row works without a class row for the same type.
            s_Table.*row.methodEntry =
                RequireScriptingMethod(kEngineAssembly, row.namespaze, row.className, row.methodName);
            break;
        case kOptionalMethod:
            // In the present rows this case serves OnAfterDeserialize and OnBeforeSerialize of
            // ISerializationCallbackReceiver.
            s_Table.*row.methodEntry =
                LookupScriptingMethod(kEngineAssembly, row.namespaze, row.className, row.methodName);
            break;
        }
    }
    // Set after the loop, so on a first fill, or one that follows a release, the flag turns true
    // only once every row has been stored.
    s_Filled = true;
}

// Forgets all resolved pointers at once. It clears the cached values only and makes no call to
// free the classes or methods they point to. Calling it on a table that is already empty changes
// nothing.
void ReleaseTable()
{
    // A reference obtained before the release now reads null entries instead of pointers from the
    // earlier fill.
    std::memset(static_cast<void*>(&s_Table), 0, sizeof(s_Table));
    // Makes the next GetCommonScriptingClasses call fill the table again, unless the fill callback
    // has done so first. Without this reset that call would hand out the zeroed table as if it
    // were ready.
    s_Filled = false;
}
} // namespace

// Returns the shared table, filling it when needed. The first call, and one that follows a release
// without a refill, pays for all 121 lookups; others return at the flag test. Callers that keep
// class or method pointers across a release should ask again instead of reusing them.
const CommonScriptingClasses& GetCommonScriptingClasses()
{
    // Also true when the registered callback did the filling, so the lookups are not repeated
    // here.
    if (s_Filled)
        return s_Table;
    FillTable();
    // Kept apart from s_Filled because it outlives a release: the table may be emptied and
    // refilled many times, while the callbacks are to be registered once.
    static bool s_Registered = false;
    // After a release this function can reach this point again with the flag already set;
    // registering on each refill would hand over the same pair of functions repeatedly.
    if (!s_Registered)
        RegisterScriptingClassCacheCallbacks(&FillTable, &ReleaseTable);
    // Sits outside the if, so it is written on every fill made here; after the first time that
    // changes nothing.
    s_Registered = true;
    return s_Table;
}
