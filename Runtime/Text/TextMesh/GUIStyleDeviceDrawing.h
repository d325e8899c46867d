#pragma once

// The device half of GUI style drawing: nine-sliced textures and laid-out
// text drawn through the GUI's clip materials, so that the clip texture cuts
// away what lies outside the current clip rectangle.
//
// The clip material draws with the built-in "Internal-GUITextureClip.shader",
// the text clip material with "Internal-GUITextureClipText.shader"; both are
// made on first use (hide flags 61) and kept until the drawing is removed.
// Without the built-in shader nothing is drawn, and the missing shader is
// reported once.
//
// Main thread only.

class Material;

// Fills the style hooks' DrawTexture and DrawText (the text side's own hooks
// are installed by the text rendering module).
void InstallGUIStyleDeviceDrawing();
// Clears the two hooks when they are this unit's, and destroys the materials.
void RemoveGUIStyleDeviceDrawing();
// The module start-up and clean-up of the drawing.
void RegisterGUIStyleDeviceDrawing();

// The shared clip materials (null without their built-in shader).
Material* GetGUIClipMaterial();
Material* GetGUITextClipMaterial();
// Uses the given materials instead of the built-in ones (null: look the
// built-in ones up again); they stay the caller's.
void SetGUIClipMaterials(Material* clipMaterial, Material* textClipMaterial);
