#pragma once

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Objects/Transform/RectTransform.h"

class Material;
class ShaderPropertySheet;
class Texture;

// Drawing a texture into a rectangle of screen pixels, in the current
// viewport and matrices, optionally as a nine-slice with borders. The
// geometry goes through the device's dynamic vertex buffer; the material is
// the given one or the built-in "Internal-GUITexture.shader" material,
// created on first use and kept for the program's lifetime.
//
// Screen edges are rounded to whole pixels (floor of value + 0.5); the
// rectangle's y + height edge takes the bottom of the source rectangle, its
// y edge the top, so a negative height draws the image upside down.
//
// Main thread only.

// The whole texture, no borders.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const ColorRGBA32& color,
                    Material* material = nullptr);
// The whole texture with left, right, top and bottom borders in pixels.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, const ColorRGBA32& color, Material* material = nullptr);
// A source rectangle in texture coordinates with borders in pixels.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                    int rightBorder, int topBorder, int bottomBorder, const ColorRGBA32& color,
                    Material* material = nullptr);

// Binds "_MainTex" to the texture, with the scale that maps the image's data
// into the power-of-two texture the device keeps for it (1, 1 otherwise).
void SetGUITextureProperties(ShaderPropertySheet& sheet, Texture* texture);
// The same on a material's properties.
void SetGUITextureProperties(Material& material, Texture* texture);

// The built-in GUI texture material, created when it does not exist yet;
// null when the shader is not among the built-in resources.
Material* GetGUITextureMaterial();
// Forgets the material (engine clean-up).
void CleanupGUITextureMaterial();
