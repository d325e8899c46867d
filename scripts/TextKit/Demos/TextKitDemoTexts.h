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
} // namespace text_kit
