#pragma once

class GUIEvent;

// The mouse the touch screen stands in for, derived once per frame from the
// published touches: the first three touches are mouse buttons 0 to 2 for
// the input manager, their mean position is the mouse position, and mouse
// move, drag, down and up events go to the GUI event queue.
//
// Main thread only.

// Runs right after the touch publication.
void EmulateMouseFromTouches(int displayIndex);
// `pressed` holds the states of buttons 0 to 2 of this frame.
void SendMouseMotionEvents(int displayIndex, const bool pressed[3]);
void SendMouseButtonEvent(int displayIndex, int button, bool pressed);
void FillMouseEvent(int displayIndex, GUIEvent& event);
// Back to no touches seen and no buttons down (the emulation's start state).
void ResetMouseEmulation();
