#include "Classes/UI/LaunchScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
bool Contains(const std::vector<std::string>& list, const char* entry)
{
    return std::find(list.begin(), list.end(), entry) != list.end();
}

bool HasSide(const LaunchScreenSetting& setting, double points)
{
    return setting.boundsWidth == points || setting.boundsHeight == points;
}
} // namespace

LaunchScreenFlags ComputeLaunchScreenFlags(const LaunchScreenSetting& setting)
{
    LaunchScreenFlags flags;
    flags.portrait = Contains(setting.supportedOrientations, "UIInterfaceOrientationPortrait");
    flags.upsideDown = Contains(setting.supportedOrientations, "UIInterfaceOrientationPortraitUpsideDown");
    flags.landscapeRight = Contains(setting.supportedOrientations, "UIInterfaceOrientationLandscapeRight");
    flags.landscapeLeft = Contains(setting.supportedOrientations, "UIInterfaceOrientationLandscapeLeft");
    flags.rotates = setting.iPad || HasSide(setting, 736.0);
    flags.usesLaunchNib =
        setting.systemVersion >= 8.0 && setting.launchStoryboardName == LaunchNibName(setting.iPad);
    flags.fixedLandscape = flags.usesLaunchNib && !flags.portrait && !flags.upsideDown;
    if (!flags.rotates)
    {
        if (flags.portrait || flags.upsideDown)
            flags.landscapeRight = flags.landscapeLeft = false;
        if (flags.landscapeRight && flags.usesLaunchNib)
            flags.landscapeLeft = false;
    }
    return flags;
}

int LaunchScreenOrientationMask(const LaunchScreenFlags& flags)
{
    return (flags.portrait ? 2 : 0) | (flags.upsideDown ? 4 : 0) | (flags.landscapeRight ? 8 : 0) |
           (flags.landscapeLeft ? 16 : 0);
}

int LaunchScreenInitialOrientation(const LaunchScreenFlags& flags, int controllerOrientation)
{
    if (flags.rotates)
        return controllerOrientation;
    return flags.fixedLandscape ? 3 : 1;
}

const char* LaunchNibName(bool iPad)
{
    return iPad ? "LaunchScreen-iPad" : "LaunchScreen-iPhone";
}

std::string LaunchOrientationSuffix(const LaunchScreenFlags& flags, int orientation)
{
    if (!flags.rotates)
        return "";
    const bool portrait = flags.portrait || flags.upsideDown;
    const bool landscape = flags.landscapeRight || flags.landscapeLeft;
    if ((orientation == 1 || orientation == 2) && portrait)
        return "-Portrait";
    if ((orientation == 3 || orientation == 4) && landscape)
        return "-Landscape";
    return portrait ? "-Portrait" : "-Landscape";
}

std::string LaunchImageFileName(const LaunchScreenSetting& setting, const LaunchScreenFlags& flags,
                                int orientation)
{
    const std::string suffix = LaunchOrientationSuffix(flags, orientation);
    std::string version = setting.systemVersion >= 7.0 ? "-700" : "";
    char name[128];
    if (setting.iPad)
    {
        const char* scale = std::min(setting.scale, 2.0) <= 1.0 ? "" : "@2x";
        std::snprintf(name, sizeof(name), "LaunchImage%s%s%s~ipad", version.c_str(), suffix.c_str(), scale);
        return name;
    }
    const double limited = std::min(setting.scale, 3.0);
    std::string scale = limited <= 1.0 ? "" : limited <= 2.0 ? "@2x" : "@3x";
    std::string size;
    if (HasSide(setting, 568.0))
        size = "-568h";
    else if (HasSide(setting, 667.0))
    {
        size = "-667h";
        version = "-800";
        if (setting.scale > 2.0)
            scale = "@2x";
    }
    else if (HasSide(setting, 736.0))
    {
        size = "-736h";
        version = "-800";
    }
    std::snprintf(name, sizeof(name), "LaunchImage%s%s%s%s", version.c_str(), suffix.c_str(), size.c_str(),
                  scale.c_str());
    return name;
}

double SystemVersionNumber(const std::string& version)
{
    return std::atof(version.c_str());
}
