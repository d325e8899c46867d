#pragma once

// The texts the kit's demo scripts show, name and read: build settings, kept
// in one place.

namespace text_kit
{
// The input axes the orbit camera reads.
constexpr const char* kDemoWheelAxis = "Mouse ScrollWheel";
constexpr const char* kDemoVerticalAxis = "Mouse Y";
constexpr const char* kDemoHorizontalAxis = "Mouse X";
// The name of the free target the orbit camera makes.
constexpr const char* kDemoCameraTargetName = "Camera Target";

// The labels of the gizmo debugger's counts summary, each followed by its
// count.
constexpr const char* kDemoSummaryLabels[7] = {"Characters: ", "  Words: ", "  Spaces: ", "  Sprites: ",
                                               "  Links: ",      "  Lines: ", "  Pages: "};

// The hover inspector's two link ids and the pop-up message of each.
constexpr const char* kDemoLinkIds[2] = {"id_01", "id_02"};
constexpr const char* kDemoLinkMessages[2] = {"You have selected link #1", "You have selected link #2"};

// The label cycler's two labels and the name of the canvas it makes.
constexpr const char* kDemoFirstLabel = "This is an example of revealing text, one character at a time.";
constexpr const char* kDemoSecondLabel = "And this is a second label, shown in its turn.";
constexpr const char* kDemoCanvasName = "Canvas";
} // namespace text_kit
