#pragma once

// The canvas demo's scripts' names, texts and figures, shared by the scripts,
// the Data writer that stores them and the player test that runs them:
// - "SampleCanvasButton" (no namespace, "AppScripts.dll"), whose method
//   Pressed logs each press as kSampleCanvasButtonPressedLog followed by the
//   count of presses;
// - "SampleScreenLine" (likewise), which at Start draws a 2D screen-space
//   Strip across the screen kSampleScreenLineHeight pixels above its bottom
//   edge, kSampleScreenLineWidth pixels wide, in kSampleScreenLineColour,
//   built without a material (so in the line kit's own shader).

constexpr const char* kSampleCanvasButtonClass = "SampleCanvasButton";
constexpr const char* kSampleCanvasButtonMethod = "Pressed";
constexpr const char* kSampleCanvasButtonPressedLog = "SampleCanvasButton: pressed ";

constexpr const char* kSampleScreenLineClass = "SampleScreenLine";
constexpr const char* kSampleScreenLineName = "Unpainted";
constexpr float kSampleScreenLineHeight = 40.0f;
constexpr float kSampleScreenLineWidth = 4.0f;
constexpr float kSampleScreenLineColour[4] = {1.0f, 0.25f, 0.75f, 1.0f};
