#pragma once

// The canvas demo's script's names and its log line, shared by the script,
// the Data writer that stores the button's call to it and the player test
// that taps the button: class "SampleCanvasButton" (no namespace) of the
// assembly "AppScripts.dll", whose method Pressed logs each press as
// kSampleCanvasButtonPressedLog followed by the count of presses.

constexpr const char* kSampleCanvasButtonClass = "SampleCanvasButton";
constexpr const char* kSampleCanvasButtonMethod = "Pressed";
constexpr const char* kSampleCanvasButtonPressedLog = "SampleCanvasButton: pressed ";
