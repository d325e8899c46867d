#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class ConvertingRead;
class PPtrRemap;
class StreamRead;
class StreamWrite;
class SwappedStreamRead;
class TypeTreeBuild;

// The aspect ratios a standalone build offers; carried, not used here.
struct AspectRatios
{
    bool ratio4x3 = true;
    bool ratio5x4 = true;
    bool ratio16x10 = true;
    bool ratio16x9 = true;
    bool others = true;

    static const char* GetTypeString() { return "AspectRatios"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(ratio4x3, "4:3");
        transfer.Transfer(ratio5x4, "5:4");
        transfer.Transfer(ratio16x10, "16:10");
        transfer.Transfer(ratio16x9, "16:9");
        transfer.Transfer(others, "Others");
    }
};

// How the player was built and presents itself (game-manager slot 0). Most
// fields belong to other target platforms: they are read, kept and written
// back unchanged so a record survives a read and a write byte for byte.
//
// Main thread only; written only while it is loaded or reset.
class PlayerSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = 129;

    PlayerSettings(MemoryLabel label, CreationMode mode);
    ~PlayerSettings() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    // Rendering path to 0..3, colour space to 0..1.
    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override {}

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void TransferWrite(StreamWrite& transfer) override;
    void TransferRead(StreamRead& transfer) override;
    void TransferRemap(PPtrRemap& transfer) override;
    void TransferTypeTree(TypeTreeBuild& transfer) override;
    void TransferSwappedRead(SwappedStreamRead& transfer) override;
    void TransferConvertingRead(ConvertingRead& transfer) override;

    // The stored colour space when the device renders linear, else gamma (0).
    int GetValidatedColorSpace() const;
    int GetMobileRenderingPath() const { return m_MobileRenderingPath; }
    bool GetSubmitAnalytics() const { return submitAnalytics; }
    // Index 0 portrait, 1 portrait upside down, 2 landscape right, 3 landscape
    // left; any other index is an error and answers false.
    bool GetAutoRotationAllowed(int orientationIndex) const;
    // Hands the default cursor and its hotspot on when the reference resolves.
    void ApplyDefaultCursor();

    static void RegisterClass();
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass() {}

    // One member per stored field, in stream order.
    bool AndroidProfiler;
    int32_t defaultScreenOrientation;
    int32_t targetDevice;
    bool useOnDemandResources;
    int32_t accelerometerFrequency;
    EngineString companyName;
    EngineString productName;
    PPtr<Object> defaultCursor;
    Vector2f cursorHotspot;
    bool m_ShowOrvexSplashScreen;
    PPtr<Object> m_VirtualRealitySplashScreen;
    int32_t defaultScreenWidth;
    int32_t defaultScreenHeight;
    int32_t defaultScreenWidthWeb;
    int32_t defaultScreenHeightWeb;
    int32_t m_RenderingPath;
    int32_t m_MobileRenderingPath;
    int32_t m_ActiveColorSpace;
    bool m_MTRendering;
    bool m_MobileMTRendering;
    bool m_Stereoscopic3D;
    int32_t iosShowActivityIndicatorOnLoading;
    int32_t androidShowActivityIndicatorOnLoading;
    int32_t iosAppInBackgroundBehavior;
    int32_t displayResolutionDialog;
    bool iosAllowHTTPDownload;
    bool allowedAutorotateToPortrait;
    bool allowedAutorotateToPortraitUpsideDown;
    bool allowedAutorotateToLandscapeRight;
    bool allowedAutorotateToLandscapeLeft;
    bool useOSAutorotation;
    bool use32BitDisplayBuffer;
    bool disableDepthAndStencilBuffers;
    bool defaultIsFullScreen;
    bool defaultIsNativeResolution;
    bool runInBackground;
    bool captureSingleScreen;
    bool overrideIPodMusic;
    bool prepareIOSForRecording;
    bool submitAnalytics;
    bool usePlayerLog;
    bool bakeCollisionMeshes;
    bool forceSingleInstance;
    bool resizableWindow;
    // Stored between the window flags and the skinning switch; kept as read.
    uint8_t reservedFlag;
    bool gpuSkinning;
    bool xboxPIXTextureCapture;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    bool xboxEnableFitness;
    bool visibleInBackground;
    bool allowFullscreenSwitch;
    int32_t macFullscreenMode;
    int32_t d3d9FullscreenMode;
    int32_t d3d11FullscreenMode;
    uint32_t xboxSpeechDB;
    bool xboxEnableHeadOrientation;
    bool xboxEnableGuest;
    bool xboxEnablePIXSampling;
    bool n3dsDisableStereoscopicView;
    bool n3dsEnableSharedListOpt;
    bool n3dsEnableVSync;
    bool uiUse16BitDepthBuffer;
    int32_t xboxOneResolution;
    PPtr<Object> ps3SplashScreen;
    int32_t videoMemoryForVertexBuffers;
    int32_t psp2PowerMode;
    bool psp2AcquireBGM;
    int32_t wiiUTVResolution;
    int32_t wiiUGamePadMSAA;
    bool wiiUSupportsNunchuk;
    bool wiiUSupportsClassicController;
    bool wiiUSupportsBalanceBoard;
    bool wiiUSupportsMotionPlus;
    bool wiiUSupportsProController;
    bool wiiUAllowScreenCapture;
    int32_t wiiUControllerCount;
    AspectRatios m_SupportedAspectRatios;
    EngineString bundleIdentifier;
    EngineString bundleVersion;
    dynamic_array<PPtr<Object>> preloadedAssets;
    bool metroEnableIndependentInputSource;
    bool metroEnableLowLatencyPresentationAPI;
    bool xboxOneDisableKinectGpuReservation;
    bool virtualRealitySupported;
    EngineString cloudProjectId;
    EngineString projectName;
    EngineString organizationId;
    bool cloudEnabled;
};

// The settings of slot 0; the Ptr form is null while they are not loaded.
PlayerSettings& GetPlayerSettings();
PlayerSettings* GetPlayerSettingsPtr();
