#pragma once

#include <string>
#include <vector>

// What the launch screen decides from the bundle and the screen: which
// orientations it turns to, whether it shows the launch nib or a launch
// image, and that image's file name. The views that show it come with the
// view-controller support.

struct LaunchScreenSetting
{
    // The Info.plist "UISupportedInterfaceOrientations" entries.
    std::vector<std::string> supportedOrientations;
    bool iPad = false;
    double boundsWidth = 320.0;
    double boundsHeight = 480.0;
    double scale = 1.0;
    // Major.minor, 9.3 for "9.3".
    double systemVersion = 9.0;
    // The Info.plist launch storyboard name.
    std::string launchStoryboardName;
};

struct LaunchScreenFlags
{
    bool portrait = false;
    bool upsideDown = false;
    bool landscapeRight = false;
    bool landscapeLeft = false;
    bool rotates = false;
    bool usesLaunchNib = false;
    bool fixedLandscape = false;
};

// The flags as the launch screen's creation leaves them: a launch screen
// that does not rotate drops the landscape orientations when a portrait one
// is supported, and keeps only landscape right when it shows the launch nib.
LaunchScreenFlags ComputeLaunchScreenFlags(const LaunchScreenSetting& setting);
// 2 portrait, 4 upside down, 8 landscape right, 16 landscape left.
int LaunchScreenOrientationMask(const LaunchScreenFlags& flags);
// The orientation the launch screen is turned to when it is made.
int LaunchScreenInitialOrientation(const LaunchScreenFlags& flags, int controllerOrientation);
// "LaunchScreen-iPad" or "LaunchScreen-iPhone".
const char* LaunchNibName(bool iPad);
// "", "-Portrait" or "-Landscape".
std::string LaunchOrientationSuffix(const LaunchScreenFlags& flags, int orientation);
// The bundle's launch image file (type "png") for the screen and orientation.
std::string LaunchImageFileName(const LaunchScreenSetting& setting, const LaunchScreenFlags& flags,
                                int orientation);
double SystemVersionNumber(const std::string& version);
