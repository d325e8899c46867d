#include "Runtime/Camera/GUITexture.h"

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const ColorRGBA32& color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, const ColorRGBA32& color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder, topBorder,
                   bottomBorder, color, material);
}

void DrawGUITexture(const Rectf&, Texture*, const Rectf&, int, int, int, int, const ColorRGBA32&, Material*) {}

void SetGUITextureProperties(ShaderPropertySheet&, Texture*) {}

Material* GetGUITextureMaterial() { return nullptr; }
