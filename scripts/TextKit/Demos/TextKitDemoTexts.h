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
constexpr const char* kDemoSummaryLabels[7] = {
    "Characters: ", "  Words: ", "  Spaces: ", "  Sprites: ", "  Links: ", "  Lines: ", "  Pages: "};
} // namespace text_kit

namespace text_kit
{
// The label scripts: the agent label's name suffix and the built-in font of
// its engine text; the number formats (the kit's formatted-value operation
// reads {0:d} as value 0 with d decimals; the engine text takes a printf
// format).
constexpr const char* kDemoAgentLabelSuffix = " Label";
constexpr const char* kDemoBuiltinFontName = "Arial.ttf";
constexpr const char* kDemoDistanceFormat = "{0:2}";
constexpr const char* kDemoEngineDistanceFormat = "%.2f";
constexpr const char* kDemoTimerFormat = "{0:2}";
constexpr const char* kDemoFrameCountFormat = "{0:0}";
constexpr const char* kDemoSelfSizingText = "Sample Text";
// The font asset and material the demo texts load from the resources.
constexpr const char* kDemoFontResource = "TextKit/Fonts & Materials/DejaVuSans SDF";
constexpr const char* kDemoMaterialResource = "TextKit/Fonts & Materials/DejaVuSans SDF Material";
} // namespace text_kit

namespace text_kit
{
// The frame-rate counters and the corner label: the object name, the colour
// tags of a low (under 10), medium (under 30) and normal frame rate, the
// reading (frames per second, milliseconds per frame) and the label's text.
constexpr const char* kDemoCounterName = "Frame Rate Counter";
constexpr const char* kDemoLowRateTag = "<color=#FF0000>";
constexpr const char* kDemoMediumRateTag = "<color=#FFFF00>";
constexpr const char* kDemoNormalRateTag = "<color=#00FF00>";
constexpr const char* kDemoRateFormat = "{0:2} FPS \n{1:2} MS";
constexpr const char* kDemoCornerLabelText = "Glyphora Text";
} // namespace text_kit

namespace text_kit
{
// The load benchmark: the spawned objects' label, the counting object's name
// suffix, the kit count's format and the engine text's font.
constexpr const char* kDemoSpawnLabelText = "A";
constexpr const char* kDemoCounterSuffix = " Counter";
constexpr const char* kDemoCountFormat = "{0:0}";
constexpr const char* kDemoEngineFontResource = "Fonts/Arial";
} // namespace text_kit

namespace text_kit
{
// The benchmark counters and label spawners: the other material the counter
// swaps to, its number format, the canvas and engine texts' prefixes, the field and
// stack labels, and the size ladder's object name prefix and size suffix.
constexpr const char* kDemoAltMaterialResource = "TextKit/Fonts & Materials/DejaVuSans SDF - Outline";
constexpr const char* kDemoBenchmarkFormat = "{0:0}";
constexpr const char* kDemoEngineCountPrefix = "";
constexpr const char* kDemoUICountPrefix = "";
constexpr const char* kDemoFieldLabelText = "A";
constexpr const char* kDemoStackLabelText = "A";
constexpr const char* kDemoLadderNamePrefix = "Size ";
constexpr const char* kDemoLadderSizeSuffix = " pt";
} // namespace text_kit

namespace text_kit
{
// The hover inspector: the two link ids it knows and the pop-up message of
// each; the label cycler: its two default labels and the name of the canvas
// object it makes when it has none.
constexpr const char16_t* kDemoLinkIds[2] = {u"link_1", u"link_2"};
constexpr const char* kDemoLinkMessages[2] = {"The first link", "The second link"};
constexpr const char* kDemoFirstCycleLabel = "Glyphora reveals this label a character at a time";
constexpr const char* kDemoSecondCycleLabel = "Then swaps it for its second label";
constexpr const char* kDemoCyclerCanvasName = "Label Canvas";
} // namespace text_kit
