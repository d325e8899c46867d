/*
 * Draws a texture into a screen rectangle, either as one quad or as a grid of nine cells whose
 * borders keep their pixel size. The shorter DrawGUITexture overloads fill in defaults and end in
 * the longest one, which writes vertices into a chunk of the device's dynamic buffer, sets the
 * texture on the material and draws the chunk once per pass. The built-in material is created on
 * first need, shared by later draws and kept until CleanupGUITextureMaterial.
 * SetGUITextureProperties also works alone, giving a material or property sheet a texture with its
 * matching scale.
 */
#include "Runtime/Camera/GUITexture.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace
{
const int kShaderClassID = 48;
const char* const kGUITextureShaderName = "Internal-GUITexture.shader";
const int kHideAndDontSave = 61;
// Position, colour and the first texture coordinate.
const uint32_t kGUIVertexChannels = 13;
const int kTexDim2D = 2;

// Written straight into the vertex chunk, so the field order and size must agree with
// kGUIVertexChannels: 12 bytes of position, 4 of colour and 8 of uv make the 24 asserted below.
struct GUIVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(GUIVertex) == 24);

PPtr<Material> s_GUITextureMaterial;
// Set once the built-in shader was asked for and could not be had: its error
// is reported once, not at every draw.
bool s_GUITextureShaderMissing = false;

// The ID is looked up once and kept; -1 marks it as not yet fetched.
int32_t MainTexID()
{
    static int32_t s_ID = -1;
    if (s_ID < 0)
        s_ID = FastPropertyName::LookupOrRegister("_MainTex");
    return s_ID;
}

// Halves go up, also below zero: 10.5 becomes 11 and -1.5 becomes -1, where std::round would give
// -2.
float RoundToPixel(float value)
{
    return std::floor(value + 0.5f);
}

bool IsPowerOfTwo(int value)
{
    // A power of two shares no bit with the number below it: 64 & 63 is 0, but 96 & 95 is 64. Zero
    // and negative values are excluded first.
    return value > 0 && (value & (value - 1)) == 0;
}

// The "_MainTex" scale of a texture the device keeps in a larger
// power-of-two texture: the image's share of the stored size, at the level
// the master texture limit starts from.
void GUITextureScale(const Texture& texture, float scale[2])
{
    scale[0] = scale[1] = 1.0f;
    if (texture.GetDimension() != kTexDim2D)
        return;
    const int dataWidth = texture.GetDataWidth();
    const int dataHeight = texture.GetDataHeight();
    const int glWidth = texture.GetGLWidth();
    const int glHeight = texture.GetGLHeight();
    // Nothing to correct when both image sides are powers of two or the stored size equals the
    // image size; the scale stays 1.
    if ((IsPowerOfTwo(dataWidth) && IsPowerOfTwo(dataHeight)) ||
        (glWidth == dataWidth && glHeight == dataHeight))
        return;
    int level = 0;
    // The limit is held to the last mip level the texture has. The inner max keeps the upper bound
    // from falling below 0, which std::clamp does not allow.
    if (texture.HasMipMap())
        level = std::clamp(Texture::GetMasterTextureLimit(), 0, std::max(texture.CountMipmaps() - 1, 0));
    const int storedWidth = glWidth >> level;
    const int storedHeight = glHeight >> level;
    // A 100 wide image stored 128 wide gives 100/128 = 0.78125 at level 0. At level 3 both sides
    // are shifted and truncated first, giving 12/16 = 0.75. A stored side shifted down to 0 gets
    // scale 1 instead of a division by zero.
    scale[0] =
        storedWidth < 1 ? 1.0f : static_cast<float>(dataWidth >> level) / static_cast<float>(storedWidth);
    scale[1] =
        storedHeight < 1 ? 1.0f : static_cast<float>(dataHeight >> level) / static_cast<float>(storedHeight);
}
} // namespace

// Null when the shader cannot be had, and the flag then answers later calls without another
// look-up until CleanupGUITextureMaterial clears it.
Material* GetGUITextureMaterial()
{
    if (Material* material = s_GUITextureMaterial)
        return material;
    // A missing built-in shader is no error here: nothing can be drawn with
    // the built-in material, which the caller may not need.
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    if (s_GUITextureShaderMissing)
        return nullptr;
    Shader* shader = static_cast<Shader*>(resources.FindResource(kShaderClassID, kGUITextureShaderName));
    if (shader == nullptr)
    {
        s_GUITextureShaderMissing = true;
        return nullptr;
    }
    Material* material = Material::CreateMaterial(*shader, kHideAndDontSave);
    s_GUITextureMaterial = PPtr<Material>(material);
    return material;
}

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

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                    int rightBorder, int topBorder, int bottomBorder, const ColorRGBA32& color,
                    Material* material)
{
    // Fetched before the caller's material is considered; a null result matters only when the
    // caller passed none.
    Material* guiMaterial = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (material == nullptr)
        material = guiMaterial;
    if (material == nullptr || !IsGfxDevice())
        return;

    // The edges are rounded, not the size: x 10.4 with width 20.3 runs from 10 to 31. Rectangles
    // that share an edge value thus meet on the same pixel, without gap or overlap.
    const float x0 = RoundToPixel(screenRect.x);
    const float x1 = RoundToPixel(screenRect.x + screenRect.width);
    const float yTop = RoundToPixel(screenRect.y);
    const float yBottom = RoundToPixel(screenRect.y + screenRect.height);
    const float uMin = sourceRect.x;
    const float uMax = sourceRect.x + sourceRect.width;
    const float vMin = sourceRect.y;
    const float vMax = sourceRect.y + sourceRect.height;

    // With borders, a 4 by 4 vertex grid forms 9 cells of 6 indices each, hence 16 and 54. One
    // non-zero border is enough to choose the grid.
    const bool borders = leftBorder != 0 || rightBorder != 0 || topBorder != 0 || bottomBorder != 0;
    const uint32_t vertexCount = borders ? 16 : 4;
    const uint32_t indexCount = borders ? 54 : 6;

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (!vbo.GetChunk(sizeof(GUIVertex), vertexCount, indexCount, kPrimitiveTriangles, chunk))
        return;
    GUIVertex* vertices = static_cast<GUIVertex*>(chunk.vertexPointer);
    uint16_t* indices = static_cast<uint16_t*>(chunk.indexPointer);
    if (!borders)
    {
        // Larger screen y is the bottom edge and takes vMin, so the image stands upright. The
        // order is bottom left, bottom right, top left, top right.
        vertices[0] = GUIVertex{Vector3f(x0, yBottom, 0.0f), color, Vector2f(uMin, vMin)};
        vertices[1] = GUIVertex{Vector3f(x1, yBottom, 0.0f), color, Vector2f(uMax, vMin)};
        vertices[2] = GUIVertex{Vector3f(x0, yTop, 0.0f), color, Vector2f(uMin, vMax)};
        vertices[3] = GUIVertex{Vector3f(x1, yTop, 0.0f), color, Vector2f(uMax, vMax)};
        const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
        std::copy(quad, quad + 6, indices);
    }
    else
    {
        // At least 1, so that a texture reporting size 0 does not cause a division by zero below.
        const float texelWidth = static_cast<float>(std::max(texture->GetDataWidth(), 1));
        const float texelHeight = static_cast<float>(std::max(texture->GetDataHeight(), 1));
        // A border counts texels in the image and pixels on the screen alike, so corners are not
        // stretched. For a 64 texel wide texture, borders of 8 and a rectangle from 0 to 100, xs
        // is 0, 8, 92, 100 and us is 0, 0.125, 0.875, 1: the middle 48 texels stretch over 84
        // pixels.
        const float xs[4] = {x0, x0 + leftBorder, x1 - rightBorder, x1};
        const float us[4] = {uMin, uMin + leftBorder / texelWidth, uMax - rightBorder / texelWidth, uMax};
        const float ys[4] = {yBottom, yBottom - bottomBorder, yTop + topBorder, yTop};
        const float vs[4] = {vMin, vMin + bottomBorder / texelHeight, vMax - topBorder / texelHeight, vMax};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                vertices[row * 4 + column] =
                    GUIVertex{Vector3f(xs[column], ys[row], 0.0f), color, Vector2f(us[column], vs[row])};
        uint16_t* out = indices;
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                // k is the cell's bottom left vertex and k + 4 the one above it, as a row holds
                // four. Row 1, column 2 gives k = 6 and the triangles 6, 10, 7 and 7, 10, 11,
                // wound like the single quad.
                const uint16_t k = static_cast<uint16_t>(row * 4 + column);
                const uint16_t cell[6] = {k,
                                          static_cast<uint16_t>(k + 4),
                                          static_cast<uint16_t>(k + 1),
                                          static_cast<uint16_t>(k + 1),
                                          static_cast<uint16_t>(k + 4),
                                          static_cast<uint16_t>(k + 5)};
                out = std::copy(cell, cell + 6, out);
            }
        }
    }
    // The chunk is filled once and released before the first draw; the passes below all draw the
    // same data.
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);

    // Set before SetPass so that the passes use this texture. Nothing is restored afterwards: a
    // material passed by the caller keeps the texture, scale and offset.
    SetGUITextureProperties(*material, texture);
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(kGUIVertexChannels);
    const int passCount = material->GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
    {
        // A pass without bindings is skipped and the remaining ones still draw. The declaration is
        // fetched per pass because it depends on that pass's source mask.
        const VertexChannelBindings* bindings = material->SetPass(pass, GlobalPassContext(), 0);
        if (bindings == nullptr)
            continue;
        VertexDeclaration* declaration = format->GetVertexDeclaration(device, bindings->sourceMask, nullptr);
        vbo.DrawChunk(chunk, *bindings, kGUIVertexChannels, declaration, nullptr);
    }
}

// The scale and offset are written even for a null texture, as 1 and 0, so values left by an
// earlier texture do not linger.
void SetGUITextureProperties(ShaderPropertySheet& sheet, Texture* texture)
{
    const int32_t mainTex = MainTexID();
    sheet.SetTextureNoScaleOffset(mainTex, texture);
    float scale[2] = {1.0f, 1.0f};
    const float offset[2] = {0.0f, 0.0f};
    if (texture != nullptr && sheet.HasProperty(mainTex))
        GUITextureScale(*texture, scale);
    sheet.SetTextureScaleAndOffset(mainTex, scale, offset);
}

void SetGUITextureProperties(Material& material, Texture* texture)
{
    const int32_t mainTex = MainTexID();
    material.SetTexture(mainTex, texture);
    float scale[2] = {1.0f, 1.0f};
    const float offset[2] = {0.0f, 0.0f};
    if (texture != nullptr && material.HasProperty(mainTex))
        GUITextureScale(*texture, scale);
    // Replaces both values at once; the offset is 0 because the image starts at the origin of the
    // stored texture.
    material.SetTextureScaleAndOffset(mainTex, scale, offset);
}

// Clears the missing-shader flag along with the material, so the next GetGUITextureMaterial starts
// afresh and asks for the shader again.
void CleanupGUITextureMaterial()
{
    if (Material* material = s_GUITextureMaterial)
        DestroyAndFreeObject(material);
    s_GUITextureMaterial = PPtr<Material>();
    s_GUITextureShaderMissing = false;
}
