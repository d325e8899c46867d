/*
 * Holds the string literals of the sprite UI as constexpr pointers, which have internal linkage,
 * so any number of source files can include them. The messages that end in a space leave room for
 * an object's name, which the camera and the drop-down menu append when they log; removing that
 * space would run the two together. The remaining messages are complete sentences.
 */
#pragma once

// Every text the sprite UI logs, names or reads.

namespace sprite_ui
{
// UI item.
constexpr const char* kItemWithoutManager = "zorpUIItem: no zorpUIManager could be found or made: ";

// UI manager.
constexpr const char* kManagerObjectName = "zorpUIManager";
constexpr const char* kManagerHasChildren =
    "zorpUIManager: the manager's object has children; keep the manager on an object of its own";
constexpr const char* kManagerDuplicate = "zorpUIManager: a manager exists already; discarding the one on ";
constexpr const char* kManagerLegacyCamera =
    "zorpUIManager: a camera no longer needs to be hooked to the manager; gave it a zorpUICamera: ";
constexpr const char* kManagerNoCamera = "zorpUIManager: no zorpUICamera exists; nothing can be touched";
constexpr const char* kManagerNoCameraForObject = "zorpUIManager: no zorpUICamera sees the layer of ";
constexpr const char* kScrollWheelAxis = "Mouse ScrollWheel";

// UI audio manager.
constexpr const char* kAudioManagerObjectName = "zorpUIAudioManager";

// UI camera.
constexpr const char* kCameraWithoutCamera = "zorpUICamera: its object has no Camera; the UI camera is off: ";
// Logged for a camera that is not orthographic while its kind is Point2D; Ray3D passes with either
// projection.
constexpr const char* kCameraPoint2DNeedsOrtho =
    "zorpUICamera: 2D hit tests need an orthographic camera; the UI camera is off: ";
} // namespace sprite_ui

namespace sprite_ui
{
// Layouts.
constexpr const char* kLayoutEntryWithoutObject =
    "zorpUILayout: an entry names no object and is skipped, in ";
constexpr const char* kLayoutInsertOutOfRange =
    "zorpUILayoutContainerBase: a layout inserted beyond the ends of the entries is not added, in ";
constexpr const char* kSizerEntryWithoutLayout =
    "zorpUILayoutContainerSizer: an entry has no layout and is skipped, in ";
} // namespace sprite_ui

namespace sprite_ui
{
// Scrollable area.
constexpr const char* kAreaNothingToMeasure =
    "zorpUIScrollableArea: no mesh under the content to measure; taking 0.9 of the visible length, in ";
} // namespace sprite_ui

namespace sprite_ui
{
// Drop-down menu.
constexpr const char* kDropDownEntryName = "DropDownEntry";
// Logged at most once in a rebuild, since the first failed copy ends the loop that makes entries.
constexpr const char* kDropDownCloneWithoutEntry =
    "zorpUIDropDownMenu: a copy of the template has no zorpUIDropDownItem; no more entries are made, in ";
} // namespace sprite_ui
