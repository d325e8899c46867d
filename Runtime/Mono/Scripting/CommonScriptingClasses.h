#pragma once

// The engine assembly's managed classes and methods that native code uses,
// each looked up by name once ("OrvexEngine.dll"; namespace "OrvexEngine"
// unless another is named). An entry is null when its look-up failed; a
// missing required entry is logged once per fill, a missing optional one is
// not. Users test an entry before they use it.
//
// Threading: filled and read on the main thread, without locks.

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

struct CommonScriptingClasses
{
    ScriptingClassPtr androidJNIHelperInternal;
    ScriptingClassPtr androidJNIHelper;
    ScriptingClassPtr animationCurve;
    ScriptingClassPtr animator;
    ScriptingMethodPtr applicationCallLogCallback;
    ScriptingClassPtr assemblyIsEditorAssembly;
    ScriptingClassPtr assetBundleCreateRequest;
    ScriptingClassPtr assetBundleRequest;
    ScriptingClassPtr asyncOperation;
    ScriptingMethodPtr attributeHelperEngineCheckIsEditorScript;
    ScriptingMethodPtr attributeHelperEngineGetParentTypeDisallowingMultipleInclusion;
    ScriptingMethodPtr attributeHelperEngineGetRequiredComponents;
    ScriptingMethodPtr audioSettingsInvokeOnAudioConfigurationChanged;
    ScriptingClassPtr bitStream;
    ScriptingClassPtr boneWeight;
    ScriptingClassPtr bounds;
    ScriptingClassPtr cacheIndex;
    ScriptingClassPtr camera;
    ScriptingMethodPtr cameraFireOnPostRender;
    ScriptingMethodPtr cameraFireOnPreCull;
    ScriptingMethodPtr cameraFireOnPreRender;
    ScriptingClassPtr color;
    ScriptingClassPtr color32;
    ScriptingClassPtr component;
    ScriptingClassPtr coroutine;
    ScriptingMethodPtr cullingGroupSendEvents;
    ScriptingClassPtr display;
    ScriptingMethodPtr displayFireDisplaysUpdated;
    ScriptingMethodPtr displayRecreateDisplayList;
    ScriptingClassPtr playable;
    ScriptingClassPtr gradient;
    ScriptingClassPtr gradientAlphaKey;
    ScriptingClassPtr gradientColorKey;
    ScriptingClassPtr hideInInspector;
    ScriptingClassPtr hostData;
    ScriptingClassPtr imageEffectOpaque;
    ScriptingClassPtr imageEffectTransformsToLDR;
    ScriptingClassPtr adBannerView;
    ScriptingMethodPtr adBannerViewFireBannerFailedToLoad;
    ScriptingMethodPtr adBannerViewFireBannerWasClicked;
    ScriptingMethodPtr adBannerViewFireBannerWasLoaded;
    ScriptingClassPtr adInterstitialAd;
    ScriptingMethodPtr adInterstitialAdFireInterstitialWasLoaded;
    ScriptingMethodPtr adInterstitialAdFireInterstitialWasViewed;
    ScriptingClassPtr localNotification;
    ScriptingClassPtr onDemandResourcesRequest;
    ScriptingClassPtr remoteNotification;
    ScriptingClassPtr iSerializationCallbackReceiver;
    ScriptingMethodPtr onAfterDeserialize;
    ScriptingMethodPtr onBeforeSerialize;
    ScriptingClassPtr keyframe;
    ScriptingClassPtr layerMask;
    ScriptingClassPtr lod;
    ScriptingClassPtr matrix4x4;
    ScriptingClassPtr monoBehaviour;
    ScriptingClassPtr networkMessageInfo;
    ScriptingClassPtr networkPlayer;
    ScriptingClassPtr networkViewID;
    ScriptingClassPtr engineObject;
    ScriptingClassPtr orvexException;
    ScriptingClassPtr proceduralPropertyDescription;
    ScriptingClassPtr quaternion;
    ScriptingClassPtr rect;
    ScriptingClassPtr rectOffset;
    ScriptingMethodPtr rectTransformSendReapplyDrivenProperties;
    ScriptingClassPtr commandBuffer;
    ScriptingClassPtr graphicsDeviceType;
    ScriptingClassPtr reflectionProbeBlendInfo;
    ScriptingClassPtr sphericalHarmonicsL2;
    ScriptingClassPtr renderTexture;
    ScriptingClassPtr resolution;
    ScriptingClassPtr resourceRequest;
    ScriptingClassPtr rpc;
    ScriptingClassPtr scriptableObject;
    ScriptingMethodPtr sendMouseEventsDoSendMouseEvents;
    ScriptingMethodPtr sendMouseEventsSetMouseMoved;
    ScriptingClassPtr formerlySerializedAs;
    ScriptingClassPtr serializeField;
    ScriptingClassPtr serializePrivateVariables;
    ScriptingClassPtr setupCoroutine;
    ScriptingMethodPtr setupCoroutineInvokeMember;
    ScriptingClassPtr sharedBetweenAnimatorsAttribute;
    ScriptingClassPtr gameCenterPlatform;
    ScriptingMethodPtr gameCenterPlatformAchievementCallbackWrapper;
    ScriptingMethodPtr gameCenterPlatformAuthenticateCallbackWrapper;
    ScriptingMethodPtr gameCenterPlatformClearAchievementDescriptions;
    ScriptingMethodPtr gameCenterPlatformClearFriends;
    ScriptingMethodPtr gameCenterPlatformClearUsers;
    ScriptingMethodPtr gameCenterPlatformLeaderboardCallbackWrapper;
    ScriptingMethodPtr gameCenterPlatformPopulateLocalUser;
    ScriptingMethodPtr gameCenterPlatformProgressCallbackWrapper;
    ScriptingMethodPtr gameCenterPlatformSafeSetUserImage;
    ScriptingMethodPtr gameCenterPlatformScoreCallbackWrapper;
    ScriptingMethodPtr gameCenterPlatformScoreLoaderCallbackWrapper;
    ScriptingMethodPtr gameCenterPlatformSetAchievementDescription;
    ScriptingMethodPtr gameCenterPlatformSetAchievementDescriptionImage;
    ScriptingMethodPtr gameCenterPlatformSetFriendImage;
    ScriptingMethodPtr gameCenterPlatformSetFriends;
    ScriptingMethodPtr gameCenterPlatformSetUser;
    ScriptingMethodPtr gameCenterPlatformSetUserImage;
    ScriptingMethodPtr gameCenterPlatformTriggerAchievementDescriptionCallback;
    ScriptingMethodPtr gameCenterPlatformTriggerFriendsCallbackWrapper;
    ScriptingMethodPtr gameCenterPlatformTriggerResetAchievementCallback;
    ScriptingMethodPtr gameCenterPlatformTriggerUsersCallbackWrapper;
    ScriptingClassPtr gcAchievementData;
    ScriptingClassPtr gcAchievementDescriptionData;
    ScriptingClassPtr gcScoreData;
    ScriptingClassPtr gcUserProfileData;
    ScriptingMethodPtr stackTraceUtilityExtractStackTrace;
    ScriptingMethodPtr stackTraceUtilityPostprocessStacktrace;
    ScriptingMethodPtr stackTraceUtilityExtractStringFromExceptionInternal;
    ScriptingMethodPtr stackTraceUtilitySetProjectFolder;
    ScriptingClassPtr stateMachineBehaviour;
    ScriptingMethodPtr unhandledExceptionHandlerRegisterUECatcher;
    ScriptingClassPtr vector2;
    ScriptingClassPtr vector3;
    ScriptingClassPtr vector4;
    ScriptingClassPtr waitForEndOfFrame;
    ScriptingClassPtr waitForFixedUpdate;
    ScriptingClassPtr waitForSeconds;
    ScriptingClassPtr www;
};

// The table, filled on first use and refilled whenever the scripting manager
// refills its class caches (the managed assemblies were loaded again). The
// same record is handed out every time; call it once the runtime runs.
const CommonScriptingClasses& GetCommonScriptingClasses();
