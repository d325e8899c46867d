#pragma once

// The canvas demo's Data folder, a Data folder of its own beside the
// player's (build/<preset>/player/CanvasDemo/Data), written the way the
// sample Data is:
//
//   globalgamemanagers           the managers: the build lists the one demo
//                                scene; the script mapper names the canvas
//                                UI's shader among the others
//   globalgamemanagers.assets    its PreloadData, the scripts' assets (the
//                                canvas UI's components from
//                                "OrvexEngine.UI.dll", the demo's script and
//                                the GUI skin's) and the mapped shaders
//   level0                       the demo scene: the main camera clearing to
//                                kCanvasDemoBackground; a screen-space overlay
//                                canvas with its scaler and graphic raycaster;
//                                on it a button (an image in kCanvasDemoButtonColour
//                                with a button whose click calls
//                                SampleCanvasButton.Pressed on the responder);
//                                the event system with its standalone input
//                                module; the responder carrying the demo's
//                                script (scripts/Sample/SampleCanvasButton.h);
//                                the line object, whose script draws a
//                                screen-space line without a material
//                                (scripts/Sample/SampleScreenLine.h)
//   Managed/Metadata/global-metadata.dat, orvex default resources
//                                as in the sample Data
//
// Writing it needs what WriteSampleData needs.

#include <cstdint>
#include <string>

// The bundle folder beside the player that holds the demo's "Data".
constexpr const char* kCanvasDemoBundleName = "CanvasDemo";
constexpr const char* kCanvasDemoScenePath = "Assets/Scenes/CanvasDemo.scene";

constexpr const char* kCanvasDemoCameraName = "Main Camera";
constexpr float kCanvasDemoBackground[4] = {16.0f / 255.0f, 32.0f / 255.0f, 64.0f / 255.0f, 1.0f};
constexpr const char* kCanvasDemoCanvasName = "Canvas";
constexpr const char* kCanvasDemoButtonName = "Button";
constexpr const char* kCanvasDemoEventSystemName = "EventSystem";
constexpr const char* kCanvasDemoResponderName = "Responder";
constexpr const char* kCanvasDemoLineName = "Line";
// The button in the middle of the screen, its size in canvas units (pixels:
// the scaler keeps a constant pixel size at factor 1).
constexpr float kCanvasDemoButtonSize[2] = {128.0f, 64.0f};
constexpr float kCanvasDemoButtonColour[4] = {240.0f / 255.0f, 128.0f / 255.0f, 32.0f / 255.0f, 1.0f};

// The scripts' assets from this local identifier on.
constexpr int64_t kCanvasDemoScriptFirstPathID = 100;

// Writes every file into dataFolder (created when missing). False with the
// reason in `error` when a file cannot be written.
bool WriteCanvasDemoData(const std::string& dataFolder, std::string& error);
