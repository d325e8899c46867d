#include "Platform/iOS/GameController/GameController.h"

#include <algorithm>

namespace ios
{
namespace
{
// A controller owns its profiles; the record keeps them beside it.
struct ConnectedController
{
    std::shared_ptr<GCController> controller;
    std::unique_ptr<GCExtendedGamepad> extended;
    std::unique_ptr<GCGamepad> standard;
    std::unique_ptr<GCMotion> motion;
};

bool s_FrameworkAvailable = true;
std::vector<ConnectedController> s_Connected;
std::vector<std::shared_ptr<GCController>> s_Controllers;

void RebuildList()
{
    s_Controllers.clear();
    for (const ConnectedController& entry : s_Connected)
        s_Controllers.push_back(entry.controller);
}
} // namespace

void SetGameControllerFrameworkAvailable(bool available)
{
    s_FrameworkAvailable = available;
}
bool LoadGameControllerFramework()
{
    return s_FrameworkAvailable;
}

std::shared_ptr<GCController> ConnectController(bool extended, bool withMotion)
{
    ConnectedController entry;
    entry.controller = std::make_shared<GCController>();
    if (extended)
    {
        entry.extended = std::make_unique<GCExtendedGamepad>();
        entry.controller->extendedGamepad = entry.extended.get();
        entry.controller->gamepad = entry.extended.get();
    }
    else
    {
        entry.standard = std::make_unique<GCGamepad>();
        entry.controller->gamepad = entry.standard.get();
    }
    if (withMotion)
    {
        entry.motion = std::make_unique<GCMotion>();
        entry.controller->motion = entry.motion.get();
    }
    s_Connected.push_back(std::move(entry));
    RebuildList();
    return s_Controllers.back();
}

void DisconnectController(const std::shared_ptr<GCController>& controller)
{
    s_Connected.erase(std::remove_if(s_Connected.begin(), s_Connected.end(),
                                     [&](const ConnectedController& entry)
                                     { return entry.controller == controller; }),
                      s_Connected.end());
    // A disconnected controller keeps no profiles.
    controller->gamepad = nullptr;
    controller->extendedGamepad = nullptr;
    controller->motion = nullptr;
    RebuildList();
}

void DisconnectAllControllers()
{
    while (!s_Controllers.empty())
    {
        const std::shared_ptr<GCController> controller = s_Controllers.front();
        DisconnectController(controller);
    }
}

const std::vector<std::shared_ptr<GCController>>& GetControllers()
{
    return s_Controllers;
}
} // namespace ios
