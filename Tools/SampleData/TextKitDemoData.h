#pragma once

// The text kit's demo Data folder, a Data folder of its own beside the
// player's (build/<preset>/player/TextKitDemo/Data), written the way the
// sample Data is:
//
//   globalgamemanagers           the managers: the build lists the one demo
//                                scene; the resource table names the kit font
//                                asset and its material by the demos' load
//                                paths (which are also the kit's default font
//                                path)
//   globalgamemanagers.assets    its PreloadData, the scripts' assets (the
//                                demo scripts, the kit components they add and
//                                the GUI skin's) and the mapped shaders
//   level0                       the demo scene: a ground field, the main
//                                camera (far clip 300), a canvas, the corner
//                                label, the 3D frame-rate counter and, on the
//                                canvas, the UI rate meter
//   sharedassets0.assets         its PreloadData and the kit's DejaVu Sans
//                                distance-field font: asset, atlas, material
//                                and the distance-field shader
//   Managed/Metadata/global-metadata.dat, orvex default resources
//                                as in the sample Data
//
// Writing it needs what WriteSampleData needs.

#include <cstdint>
#include <string>

// The bundle folder beside the player that holds the demo's "Data".
constexpr const char* kTextKitDemoBundleName = "TextKitDemo";
constexpr const char* kTextKitDemoScenePath = "Assets/Scenes/TextKitDemo.scene";

// The main camera (tag "MainCamera") above the ground, pitched down towards
// it, clearing to a solid colour.
constexpr const char* kTextKitDemoCameraName = "Main Camera";
constexpr uint16_t kTextKitDemoMainCameraTag = 5;
constexpr float kTextKitDemoCameraPosition[3] = {0.0f, 10.0f, -50.0f};
constexpr float kTextKitDemoCameraPitch = 15.0f;
constexpr float kTextKitDemoCameraFov = 60.0f;
constexpr float kTextKitDemoCameraNear = 0.3f;
constexpr float kTextKitDemoCameraFar = 300.0f;
constexpr float kTextKitDemoBackground[4] = {20.0f / 255.0f, 24.0f / 255.0f, 48.0f / 255.0f, 1.0f};

// The ground: a flat square on y = 0 around the origin, facing up, in one
// colour, drawn opaque with the unlit vertex-colour shader.
constexpr const char* kTextKitDemoGroundName = "Ground";
constexpr float kTextKitDemoGroundHalfSize = 60.0f;
constexpr float kTextKitDemoGroundColour[4] = {60.0f / 255.0f, 90.0f / 255.0f, 50.0f / 255.0f, 1.0f};

// The script objects: the corner label in its default corner (bottom left),
// the 3D frame-rate counter in its default corner (top right), and the canvas
// holding the UI rate meter.
constexpr const char* kTextKitDemoCornerLabelName = "Corner Label";
constexpr const char* kTextKitDemoFrameRateName = "Frame Rate";
constexpr const char* kTextKitDemoCanvasName = "Canvas";
constexpr const char* kTextKitDemoRateMeterName = "Rate Meter";

// The scripts' assets from this local identifier on.
constexpr int64_t kTextKitDemoScriptFirstPathID = 100;

// Writes every file into dataFolder (created when missing). False with the
// reason in `error` when a file cannot be written.
bool WriteTextKitDemoData(const std::string& dataFolder, std::string& error);
