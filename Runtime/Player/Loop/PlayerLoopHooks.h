#pragma once

// The places where optional modules plug into the frame. Each module fills
// its slots when it initialises; PlayerLoop calls a slot at its fixed place
// only when it is not null, so an absent module costs one test per slot.
//
// Filled on the main thread during start-up, read by the frame loop.
struct PlayerLoopHooks
{
    typedef void (*Hook)();
    typedef void (*DisplayHook)(int displayIndex);

    Hook DirectorBeforeFixedUpdate;
    // Before the fixed-step loop of a frame whose time scale is within 1e-6 of zero.
    Hook PhysicsZeroTimeScale;
    Hook DirectorFixedStepBegin;
    Hook PhysicsResetInterpolatedPoses;
    Hook DirectorFixedUpdate;
    Hook PhysicsFixedUpdate;
    Hook Physics2DFixedUpdate;
    Hook DirectorAfterFixedPhysics;
    Hook PhysicsInterpolation;
    Hook Physics2DInterpolation;
    Hook IMGUIProcessEvents;
    Hook WindUpdate;
    Hook DirectorUpdate;
    Hook DirectorStage3;
    Hook DirectorStage4;
    Hook ParticlesUpdate;
    Hook DirectorLateUpdate;
    Hook CanvasUpdateAll;
    Hook CanvasCameraSpaceUpdate;
    Hook CanvasWillRender;
    Hook PhysicsFrameUpdate;
    Hook ParticlesLateUpdate;
    Hook GIUpdate;
    Hook DirectorPreRender;
    Hook CanvasWorldSpaceRender;
    Hook CanvasCameraSpaceRender;
    Hook TextGeneratorCleanup;
    DisplayHook CanvasOverlayRender;
    DisplayHook IMGUIRender;
};

PlayerLoopHooks& GetPlayerLoopHooks();

// The frame loop's calls into subsystems that plug in from outside the
// player (the platform layer, render loops, skinning, web requests,
// hardware statistics). Each fills its entries when it
// starts; a null entry is skipped.
struct PlayerServiceHooks
{
    typedef void (*Hook)();

    Hook processWebRequests;
    Hook rendererSceneFrameUpdate;
    Hook rendererSceneEndFrame;
    Hook updateRendererSceneMembership;
    Hook garbageCollectRenderBuffers;
    Hook initializeRenderBufferManager;
    Hook cleanupRenderBufferManager;
    Hook dispatchPlatformEvents;
    Hook prepareSkinnedMeshes;
    Hook runPluginMessages;
    Hook dispatchGameServicesCallbacks;
    Hook renderOffscreenCameras;
    void (*renderDisplayCameras)(int displayIndex);
    Hook drawSplashScreen;
    Hook releaseShadowCollectionBuffers;
    Hook releaseIntermediateRenderers;
    // Starts and cancels the hardware statistics report.
    Hook reportHardwareStats;
    Hook cancelHardwareStats;
    Hook synchronizeUserDefaults;
    Hook platformCleanup;
    // Closes the on-screen keyboard when a scene loads.
    Hook hideKeyboard;
    // Asks the platform to turn the interface to the device's orientation
    // now; the screen manager calls it when the allowed orientations change.
    Hook attemptRotationToDeviceOrientation;
    // Creates the platform's screen manager (InitScreenManager) at start-up.
    Hook initScreenManager;
};

PlayerServiceHooks& GetPlayerServiceHooks();
