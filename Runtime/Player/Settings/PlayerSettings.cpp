/*
 * Holds the player's project-wide settings, gives them defaults, moves them through the serializer
 * and answers a few questions about them. Construction runs Reset, a transfer then overwrites the
 * fields with stored values, and CheckConsistency forces two of them back into range. The default
 * cursor is handed on either after a load, if a graphics device exists, or from the
 * post-initialise callback. Static registration installs the class callbacks and a query through
 * which other code obtains the colour space without holding a settings object.
 */
#include "Runtime/Player/Settings/PlayerSettings.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

namespace
{
// ApplyDefaultCursor tests against this ID, because the cursor field can refer to an object of any
// class.
constexpr int kTexture2DClassID = 28;
// Type name passed along with the texture references, whose fields are declared more generally as
// PPtr<Object>.
constexpr const char* kTexture2DReference = "PPtr<Texture2D>";

// Linear rendering needs sRGB reads and writes (the Metal device has them, the
// OpenGL ES device does not).
bool DeviceSupportsLinearRendering()
{
    return GetGraphicsCaps().hasSRGBReadWrite;
}

// Uses the pointer form because the question may come before the settings are loaded. In that case
// it returns false and leaves the output unwritten, so the caller must check the result before
// using the value.
bool QueryPlayerColorSpace(int* outValidatedColorSpace)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return false;
    *outValidatedColorSpace = settings->GetValidatedColorSpace();
    return true;
}

void InstallPlayerSettings(void*)
{
    // Unlike the input manager, this class also passes a post-initialise callback, since applying
    // the cursor has to wait for the graphics device.
    InstallPlayerClassCallbacks(PlayerSettings::kClassID, &PlayerSettings::RegisterClass,
                                &PlayerSettings::InitializeClass, &PlayerSettings::PostInitializeClass,
                                &PlayerSettings::CleanupClass);
    SetPlayerColorSpaceQuery(&QueryPlayerColorSpace);
}

void RemovePlayerSettings(void*)
{
    // Takes back the query installed above so that no one calls into the settings after clean-up.
    SetPlayerColorSpaceQuery(nullptr);
}

// Installed before the class registration list runs.
InitAndCleanupRegistration s_PlayerSettingsRegistration(&InstallPlayerSettings, &RemovePlayerSettings, 0);
} // namespace

// reservedFlag and the label of the preloadedAssets array are set here because Reset doesn't touch
// them. The qualified call names this class's own Reset, which is also what a virtual call would
// reach during construction.
PlayerSettings::PlayerSettings(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), reservedFlag(0), preloadedAssets(kMemDynamicArray)
{
    PlayerSettings::Reset();
}

PlayerSettings::~PlayerSettings() = default;

// Supplies the values that stand until a transfer overwrites them. It assigns the listed fields
// and nothing else: company and product names, the aspect ratios, ps3SplashScreen, the preloaded
// assets, reservedFlag and the cloud and project names keep what they had. On a live object this
// is therefore not the same as building a new one.
void PlayerSettings::Reset()
{
    AndroidProfiler = false;
    defaultScreenOrientation = 4;
    targetDevice = 2;
    useOnDemandResources = false;
    accelerometerFrequency = 60;
    // A null reference makes ApplyDefaultCursor return early, so no cursor is set by default.
    defaultCursor = PPtr<Object>();
    cursorHotspot = Vector2f(0.0f, 0.0f);
    m_ShowOrvexSplashScreen = true;
    m_VirtualRealitySplashScreen = PPtr<Object>();
    defaultScreenWidth = 1024;
    defaultScreenHeight = 768;
    defaultScreenWidthWeb = 960;
    defaultScreenHeightWeb = 600;
    // Must lie within 0..3, the range CheckConsistency enforces.
    m_RenderingPath = 1;
    m_MobileRenderingPath = 1;
    // 0 is also the value GetValidatedColorSpace falls back to, so the default works on devices
    // with and without sRGB support.
    m_ActiveColorSpace = 0;
    m_MTRendering = true;
    m_MobileMTRendering = false;
    m_Stereoscopic3D = false;
    iosShowActivityIndicatorOnLoading = -1;
    androidShowActivityIndicatorOnLoading = -1;
    iosAppInBackgroundBehavior = 0;
    displayResolutionDialog = 1;
    iosAllowHTTPDownload = true;
    // With all four directions allowed, GetAutoRotationAllowed answers true for indices 0 to 3
    // until stored settings say otherwise.
    allowedAutorotateToPortrait = true;
    allowedAutorotateToPortraitUpsideDown = true;
    allowedAutorotateToLandscapeRight = true;
    allowedAutorotateToLandscapeLeft = true;
    useOSAutorotation = true;
    use32BitDisplayBuffer = true;
    disableDepthAndStencilBuffers = false;
    defaultIsFullScreen = true;
    defaultIsNativeResolution = true;
    runInBackground = false;
    captureSingleScreen = false;
    overrideIPodMusic = false;
    prepareIOSForRecording = false;
    submitAnalytics = true;
    usePlayerLog = true;
    bakeCollisionMeshes = false;
    forceSingleInstance = false;
    resizableWindow = false;
    gpuSkinning = false;
    xboxPIXTextureCapture = false;
    xboxEnableAvatar = false;
    xboxEnableKinect = false;
    xboxEnableKinectAutoTracking = false;
    xboxEnableFitness = false;
    visibleInBackground = false;
    allowFullscreenSwitch = true;
    macFullscreenMode = 2;
    d3d9FullscreenMode = 1;
    d3d11FullscreenMode = 1;
    xboxSpeechDB = 0;
    xboxEnableHeadOrientation = false;
    xboxEnableGuest = false;
    xboxEnablePIXSampling = false;
    n3dsDisableStereoscopicView = false;
    n3dsEnableSharedListOpt = true;
    n3dsEnableVSync = false;
    uiUse16BitDepthBuffer = false;
    xboxOneResolution = 0;
    videoMemoryForVertexBuffers = 0;
    psp2PowerMode = 0;
    psp2AcquireBGM = true;
    wiiUTVResolution = 0;
    wiiUGamePadMSAA = 1;
    wiiUSupportsNunchuk = false;
    wiiUSupportsClassicController = false;
    wiiUSupportsBalanceBoard = false;
    wiiUSupportsMotionPlus = false;
    wiiUSupportsProController = false;
    wiiUAllowScreenCapture = true;
    wiiUControllerCount = 0;
    bundleIdentifier = "com.Company.ProductName";
    bundleVersion = "1.0";
    metroEnableIndependentInputSource = false;
    metroEnableLowLatencyPresentationAPI = false;
    xboxOneDisableKinectGpuReservation = false;
    virtualRealitySupported = false;
    cloudEnabled = false;
}

// Brings out-of-range stored numbers to the nearest valid one: a rendering path of 7 becomes 3 and
// -1 becomes 0, and a colour space of 5 becomes 1. Later code can then rely on these ranges.
void PlayerSettings::CheckConsistency()
{
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 3);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

void PlayerSettings::AwakeAfterLoad(int awakeMode)
{
    // At the first load there is no device yet; the post-initialise callback
    // applies the cursor once the device exists.
    if ((awakeMode == 1 || awakeMode == 2) && IsGfxDevice())
        ApplyDefaultCursor();
}

// The sequence of calls is the stored layout, so inserting, moving or removing a field changes the
// format for existing data. The name strings are part of it too, since the renames in
// InitializeClass map old names onto them. A new field usually needs a default in Reset, and one
// that holds an object reference also needs a line in TransferRemap.
template <class TransferFunction> void PlayerSettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(8);
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    // Pads after the single flag so that the number behind it starts on an aligned position. The
    // same pattern follows the strings and runs of flags below.
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(useOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Align();
    transfer.Transfer(productName, "productName");
    transfer.Align();
    // The field itself is a PPtr<Object>; the extra string makes the described type a texture
    // reference.
    transfer.TransferWithTypeString(defaultCursor, "defaultCursor", kTexture2DReference);
    transfer.Transfer(cursorHotspot, "cursorHotspot");
    transfer.Transfer(m_ShowOrvexSplashScreen, "m_ShowOrvexSplashScreen");
    transfer.Align();
    transfer.TransferWithTypeString(m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen",
                                    kTexture2DReference);
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(m_Stereoscopic3D, "m_Stereoscopic3D");
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    // Eight flags follow one another without padding, and one Align closes the run. An Align
    // between them would shift the ones behind it.
    transfer.Transfer(iosAllowHTTPDownload, "iosAllowHTTPDownload");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    // This stored name and the next contain spaces and differ from their members. They identify
    // the fields in the data, so renaming the members must not change them.
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    // Described as a bool whatever its C++ type. It holds its place between resizableWindow and
    // gpuSkinning, so dropping it would move all the flags behind it.
    transfer.TransferWithTypeString(reservedFlag, "reservedFlag", "bool");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Transfer(allowFullscreenSwitch, "allowFullscreenSwitch");
    // Closes a run of twenty flags that began at defaultIsFullScreen.
    transfer.Align();
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11FullscreenMode, "d3d11FullscreenMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    // This flag and the two after it are padded one by one, unlike the runs above. Joining them
    // into one run would shorten the layout and misplace what follows.
    transfer.Align();
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(xboxEnablePIXSampling, "xboxEnablePIXSampling");
    transfer.Align();
    // These four flags take up four bytes together, so the value behind them stays aligned without
    // an Align call. A fifth flag here would upset that.
    transfer.Transfer(n3dsDisableStereoscopicView, "n3dsDisableStereoscopicView");
    transfer.Transfer(n3dsEnableSharedListOpt, "n3dsEnableSharedListOpt");
    transfer.Transfer(n3dsEnableVSync, "n3dsEnableVSync");
    transfer.Transfer(uiUse16BitDepthBuffer, "uiUse16BitDepthBuffer");
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    transfer.Align();
    transfer.TransferWithTypeString(ps3SplashScreen, "ps3SplashScreen", kTexture2DReference);
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(psp2PowerMode, "psp2PowerMode");
    transfer.Transfer(psp2AcquireBGM, "psp2AcquireBGM");
    transfer.Align();
    transfer.Transfer(wiiUTVResolution, "wiiUTVResolution");
    transfer.Transfer(wiiUGamePadMSAA, "wiiUGamePadMSAA");
    transfer.Transfer(wiiUSupportsNunchuk, "wiiUSupportsNunchuk");
    transfer.Transfer(wiiUSupportsClassicController, "wiiUSupportsClassicController");
    transfer.Transfer(wiiUSupportsBalanceBoard, "wiiUSupportsBalanceBoard");
    transfer.Transfer(wiiUSupportsMotionPlus, "wiiUSupportsMotionPlus");
    transfer.Transfer(wiiUSupportsProController, "wiiUSupportsProController");
    transfer.Transfer(wiiUAllowScreenCapture, "wiiUAllowScreenCapture");
    transfer.Align();
    transfer.Transfer(wiiUControllerCount, "wiiUControllerCount");
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Align();
    transfer.Transfer(bundleIdentifier, "bundleIdentifier");
    transfer.Align();
    transfer.Transfer(bundleVersion, "bundleVersion");
    transfer.Align();
    // An array of object references, so TransferRemap visits it as well.
    transfer.Transfer(preloadedAssets, "preloadedAssets");
    transfer.Transfer(metroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(metroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Align();
    transfer.Transfer(virtualRealitySupported, "virtualRealitySupported");
    transfer.Align();
    transfer.Align();
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Align();
    transfer.Transfer(projectName, "projectName");
    transfer.Align();
    transfer.Transfer(organizationId, "organizationId");
    transfer.Align();
    transfer.Transfer(cloudEnabled, "cloudEnabled");
}

// These overrides bind the shared template to one transfer kind each. Remapping is the exception:
// TransferRemap has a body of its own and skips the plain values.
void PlayerSettings::TransferWrite(StreamWrite& transfer)
{
    Transfer(transfer);
}
void PlayerSettings::TransferRead(StreamRead& transfer)
{
    Transfer(transfer);
}
void PlayerSettings::TransferTypeTree(TypeTreeBuild& transfer)
{
    Transfer(transfer);
}
void PlayerSettings::TransferSwappedRead(SwappedStreamRead& transfer)
{
    Transfer(transfer);
}
void PlayerSettings::TransferConvertingRead(ConvertingRead& transfer)
{
    Transfer(transfer);
}

// Every transfer kind, for callers that transfer the record directly.
template void PlayerSettings::Transfer<StreamWrite>(StreamWrite&);
// Needed because the template is defined in this source file: callers elsewhere can link only
// against the kinds instantiated here.
template void PlayerSettings::Transfer<StreamRead>(StreamRead&);
template void PlayerSettings::Transfer<PPtrRemap>(PPtrRemap&);
template void PlayerSettings::Transfer<TypeTreeBuild>(TypeTreeBuild&);
template void PlayerSettings::Transfer<SwappedStreamRead>(SwappedStreamRead&);
template void PlayerSettings::Transfer<ConvertingRead>(ConvertingRead&);

// Visits just the fields that refer to other objects, because numbers, flags and strings have
// nothing to remap. A reference added to Transfer but not here would keep its old target ID after
// a remap.
void PlayerSettings::TransferRemap(PPtrRemap& transfer)
{
    transfer.Transfer(defaultCursor, "defaultCursor");
    transfer.Transfer(m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen");
    transfer.Transfer(ps3SplashScreen, "ps3SplashScreen");
    transfer.Transfer(preloadedAssets, "preloadedAssets");
}

// The stored choice is left as it is and only the answer is adjusted: a setting of 1 reads as 1 on
// a device with sRGB reads and writes and as 0 on one without. Code that acts on the colour space
// should ask here and not use the field.
int PlayerSettings::GetValidatedColorSpace() const
{
    return DeviceSupportsLinearRendering() ? m_ActiveColorSpace : 0;
}

// Index order is portrait, upside down, landscape right, landscape left; note that right comes
// before left. Any other index logs an error and counts as not allowed, so a bad value can't
// enable a rotation.
bool PlayerSettings::GetAutoRotationAllowed(int orientationIndex) const
{
    switch (orientationIndex)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        ErrorString("orientation out of range");
        return false;
    }
}

// Turns the stored reference into an object and passes it on with its hotspot. If there is no
// object, or it is not a texture, the function returns and the earlier cursor record stays in
// force.
void PlayerSettings::ApplyDefaultCursor()
{
    Object* texture = static_cast<Object*>(defaultCursor);
    if (texture == nullptr || !IsDerivedFrom(texture->GetClassID(), kTexture2DClassID))
        return;
    // The hotspot is stored as floats but passed as whole numbers. The cast cuts toward zero, so
    // 7.9 becomes 7 and -0.5 becomes 0.
    SetDefaultCursorRecord(texture, static_cast<int32_t>(cursorHotspot.x),
                           static_cast<int32_t>(cursorHotspot.y));
}

// Registers the base before the class that names it as parent. The size and the produce function
// let the registry create instances from the class ID alone.
void PlayerSettings::RegisterClass()
{
    RegisterBaseClassIfNeeded(GlobalGameManager::kClassID);
    RegisterObjectClass(kClassID, GlobalGameManager::kClassID, "PlayerSettings", sizeof(PlayerSettings),
                        &ProduceObjectOfClass<PlayerSettings>, false);
}

// Each line gives the old field name and then the current one, so data saved under the old name
// still finds its field. The second name has to match the string used in Transfer exactly; if a
// field is renamed there, its line here must follow.
void PlayerSettings::InitializeClass()
{
    RegisterFieldRename("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterFieldRename("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterFieldRename("PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier");
    RegisterFieldRename("PlayerSettings", "iPhoneBundleVersion", "bundleVersion");
    RegisterFieldRename("PlayerSettings", "enableHWStatistics", "submitAnalytics");
}

void PlayerSettings::PostInitializeClass()
{
    // Settings may not be loaded at this stage, and then there is no cursor to apply. If they are,
    // this makes up for the attempt AwakeAfterLoad skipped for lack of a device.
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->ApplyDefaultCursor();
}

// For callers that know the settings are loaded, as the cast is unchecked.
PlayerSettings& GetPlayerSettings()
{
    return static_cast<PlayerSettings&>(GetGameManagerFromSlot(kPlayerSettingsSlot));
}

// The form to use during start-up: dynamic_cast turns both an empty slot and an object of another
// class into null, which QueryPlayerColorSpace and PostInitializeClass test for.
PlayerSettings* GetPlayerSettingsPtr()
{
    return dynamic_cast<PlayerSettings*>(GetGameManagerPtrFromSlot(kPlayerSettingsSlot));
}
