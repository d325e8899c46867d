#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace ios
{
// External game controllers, found at run time. The framework may be
// missing; controllers connect and disconnect as the scenario says. Values
// are read when asked; the pause button calls the controller's pause handler.
//
// Main thread only.

struct GCControllerButtonInput
{
    float value = 0.0f;
    bool pressed = false;
    // A press: a full analogue value.
    void Set(bool down) { pressed = down, value = down ? 1.0f : 0.0f; }
};

struct GCControllerAxisInput
{
    float value = 0.0f;
};

struct GCControllerDirectionPad
{
    GCControllerAxisInput xAxis;
    GCControllerAxisInput yAxis;
    GCControllerButtonInput up, down, left, right;
};

struct GCGamepad
{
    GCControllerDirectionPad dpad;
    GCControllerButtonInput buttonA, buttonB, buttonX, buttonY;
    GCControllerButtonInput leftShoulder, rightShoulder;
};

struct GCExtendedGamepad : GCGamepad
{
    GCControllerDirectionPad leftThumbstick;
    GCControllerDirectionPad rightThumbstick;
    GCControllerButtonInput leftTrigger, rightTrigger;
};

struct GCMotion
{
    double gravity[3] = {};
    double userAcceleration[3] = {};
    double rotationRate[3] = {};
    double attitude[4] = {0.0, 0.0, 0.0, 1.0};
};

class GCController
{
public:
    using PauseHandler = std::function<void(GCController&)>;

    // Profiles the controller offers: every controller has the standard
    // gamepad; extended and motion are optional.
    GCGamepad* gamepad = nullptr;
    GCExtendedGamepad* extendedGamepad = nullptr;
    GCMotion* motion = nullptr;
    PauseHandler controllerPausedHandler;

    // The platform calls the pause handler when the pause button is pressed.
    void PressPauseButton()
    {
        if (controllerPausedHandler)
            controllerPausedHandler(*this);
    }
};

// Whether the framework can be loaded and answers with its controller class.
void SetGameControllerFrameworkAvailable(bool available);
bool LoadGameControllerFramework();

// A new standard (extended = false) or extended controller with or without
// motion; it stays connected until disconnected.
std::shared_ptr<GCController> ConnectController(bool extended, bool withMotion);
void DisconnectController(const std::shared_ptr<GCController>& controller);
void DisconnectAllControllers();
// The controllers connected now, in connection order.
const std::vector<std::shared_ptr<GCController>>& GetControllers();
} // namespace ios
