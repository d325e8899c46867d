#pragma once

// The sky view's scene, the first of the build ("level0"): the camera rig
// with its pivots and camera, the scene controller, the loading controller
// and the services and panels its loading sequence reaches, each a script
// component whose fields are stored through the runtime's script-field
// transfer. Its scripts are assets of the global managers' file, bound by
// class.
//
// Writing it needs the managed runtime up with the application's image: the
// components are made live, their fields set, and written as a loaded scene
// would hold them.

#include "Tools/SampleData/SampleDataParts.h"

#include <cstdint>
#include <string>
#include <vector>

// The sky scene's scripts follow the sample script in the global managers'
// file, from this local identifier on.
constexpr int64_t kSkyScriptFirstPathID = 100;

// The sky scene's camera clears to the night sky's colour.
constexpr float kSkyBackground[4] = {8.0f / 255.0f, 12.0f / 255.0f, 40.0f / 255.0f, 1.0f};
constexpr const char* kSkyCameraName = "Sky Camera";
// The interface camera sees 2 x this many units top to bottom, centred on
// the panels. The loading panel (fading in over the first half second) and
// the alert panel's box are centred; the alert backdrop covers the screen.
constexpr float kSkyInterfaceHalfHeight = 5.0f;
// The screen the interface is laid out for, in the kit camera's native
// pixels: its 10 units of height over 480 of them (48 a unit), 6.67 units
// across. Any screen shows that box whole, centred: a screen as wide or wider
// (the square one) shows the 10 units of height, a narrower one (a phone's
// portrait screen) the 6.67 units across and more height.
constexpr int32_t kSkyInterfaceNativeWidth = 320;
constexpr int32_t kSkyInterfaceNativeHeight = 480;
constexpr float kSkyLoadingPanelSize[2] = {6.0f, 3.0f};
constexpr float kSkyLoadingPanelColour[4] = {0.1f, 0.2f, 0.45f, 1.0f};
constexpr float kSkyBackdropSize = 40.0f;
constexpr float kSkyAlertBackdropColour[4] = {0.0f, 0.0f, 0.0f, 0.7f};
constexpr float kSkyAlertBoxSize[2] = {6.0f, 3.0f};
constexpr float kSkyAlertBoxColour[4] = {0.6f, 0.15f, 0.1f, 0.95f};
// The pages' backs, below the screen's middle: the first page's fades in
// when the scene is revealed.
constexpr float kSkyPageBackY = -3.5f;
constexpr float kSkyPageBackSize[2] = {6.0f, 0.9f};
constexpr float kSkyPageColour[4] = {0.05f, 0.1f, 0.25f, 0.8f};

// A MonoScript for each script class the sky scene binds, appended to
// `scripts`. False with the reason when the runtime lacks a class.
bool MakeSkyScripts(OwnedObjects& owned, std::vector<SampleScriptAsset>& scripts, std::string& error);

// The scene's bytes, its scripts referred to in `scriptsFile` by their
// identifiers; empty with the reason when a part cannot be made.
std::vector<uint8_t> MakeSkyScene(const std::vector<SampleScriptAsset>& scripts, const char* scriptsFile,
                                  std::string& error);
