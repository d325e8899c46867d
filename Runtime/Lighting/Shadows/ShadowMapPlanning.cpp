/*
 * Turns a light's type, its screen coverage and the device limits into the plan of a shadow map:
 * pixel size, format, cascade layout and matrices. Size and format come first. The size can then
 * be halved until it fits a memory budget, and that step needs the chosen format because the
 * estimate depends on it. For directional lights, the cascade count drives both the split
 * distances and the atlas grid, which the packing of matrices and the viewports must share. Apart
 * from a few readers of the global settings, the functions work from their arguments and hand
 * results back through references.
 */
#include "Runtime/Lighting/Shadows/ShadowMapPlanning.h"

#include <algorithm>
#include <bit>

#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace
{
// Exact powers stay as they are: 2048 gives 2048, while 1920 also gives 2048. Zero and negative
// input give 1, and the test keeps a negative number from becoming a huge unsigned one.
int NextPowerOfTwo(int x)
{
    return x <= 1 ? 1 : static_cast<int>(std::bit_ceil(static_cast<uint32_t>(x)));
}

// Translations sit in column 3, so the product applies b first and then a; swapping the arguments
// changes the result.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result = a;
    result *= b;
    return result;
}

// Maps clip coordinates from -1..1 to 0..1 on x, y and z: -1 * 0.5 + 0.5 = 0 and 1 * 0.5 + 0.5 =
// 1. The entries not written here keep the values of a default-constructed matrix.
Matrix4x4f MakeClipToTexture()
{
    Matrix4x4f m;
    for (int i = 0; i < 3; ++i)
    {
        m.Get(i, i) = 0.5f;
        m.Get(i, 3) = 0.5f;
    }
    return m;
}
} // namespace

ShadowDeviceCaps GetShadowDeviceCaps(const GraphicsCaps& caps)
{
    ShadowDeviceCaps out;
    out.videoMemoryMB = caps.videoMemoryMB;
    out.maxTextureSize = caps.maxTextureSize;
    out.maxCubemapSize = caps.maxCubemapSize;
    // Native shadow maps are depth textures the device samples with
    // comparison; point lights need cube render targets; a device without
    // float targets packs depth into colour.
    out.nativeShadowMaps = caps.hasShadowSamplers;
    out.pointLightShadows = caps.cubemapRenderTextures;
    out.prefersPackedPointShadows = caps.isGLES20;
    // The position in this list, not the format's value, indexes renderFormats.
    // ChooseShadowMapFormat reads it by fixed positions, so a reordering here must be repeated
    // there.
    const int formats[4] = {kShadowFormatARGB32, kShadowFormatRGFloat, kShadowFormatRFloat,
                            kShadowFormatRHalf};
    for (int i = 0; i < 4; ++i)
        out.renderFormats[i] = caps.renderTextureFormatSupport[formats[i]];
    return out;
}

// Null when no quality settings exist, so callers must test the result.
const QualitySetting* GetCurrentShadowQuality()
{
    const QualitySettings* quality = GetQualitySettingsIfExists();
    return quality != nullptr ? &quality->GetCurrent() : nullptr;
}

bool AreCascadedShadowMapsOn()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr && settings->GetUseCascadedShadowMaps();
}

int GetLightShadowResolution(const SharedLightData& light)
{
    // -1 on the light means that it defers to the quality level; any other value overrides it.
    if (light.m_Shadows.m_Resolution != -1)
        return light.m_Shadows.m_Resolution;
    const QualitySetting* quality = GetCurrentShadowQuality();
    return quality != nullptr ? quality->shadowResolution : 0;
}

int GetShadowCascadeCount(int lightType, bool orthographicCamera, bool cascadeSwitch, int qualityCascades)
{
    if (lightType != kLightDirectional || orthographicCamera || !cascadeSwitch)
        return 1;
    // Counts other than 2 and 4 fall back to one cascade, so 3 gives 1. The split code fills inner
    // fractions for just those two counts.
    return qualityCascades == 2 || qualityCascades == 4 ? qualityCascades : 1;
}

void ComputeShadowCascadeSplits(int count, float cameraNear, float shadowDistance, float cascade2Split,
                                const Vector3f& cascade4Split, ShadowCascadeSplits& splits)
{
    splits.count = count;
    splits.fractions[0] = 0.0f;
    splits.fractions[count] = 1.0f;
    if (count == 4)
    {
        splits.fractions[1] = cascade4Split.x;
        splits.fractions[2] = cascade4Split.y;
        splits.fractions[3] = cascade4Split.z;
    }
    else if (count == 2)
    {
        splits.fractions[1] = cascade2Split;
    }
    splits.distances[0] = cameraNear;
    splits.distances[count] = shadowDistance;
    // With near 0.3, shadow distance 100.3 and a fraction of 0.25, the split lies at 0.3 + 100 *
    // 0.25 = 25.3.
    for (int i = 1; i < count; ++i)
        splits.distances[i] = cameraNear + (shadowDistance - cameraNear) * splits.fractions[i];
    // Slots past the last cascade keep growing by one percent, so they hold defined values beyond
    // the shadow distance: two cascades ending at 100 leave 101 and 102.01 behind them.
    for (int i = count + 1; i <= kMaxShadowCascades; ++i)
    {
        splits.distances[i] = splits.distances[i - 1] * 1.01f;
        splits.fractions[i] = splits.fractions[i - 1] * 1.01f;
    }
}

// The rect sizes scale the pixel sizes for spot and point lights; directional lights ignore them.
// An unlisted light type gets 128, with neither the shift nor the device limits applied.
int ComputeShadowMapSize(int lightType, const ShadowDeviceCaps& caps, float pixelWidth, float pixelHeight,
                         float rectWidth, float rectHeight, int resolutionShift)
{
    const bool bigMemory = caps.videoMemoryMB >= 480.0f;
    int limit;
    int size;
    int minimum;
    switch (lightType)
    {
    case kLightSpot:
        limit = std::min(bigMemory ? 2048 : 1024, caps.maxTextureSize);
        size = NextPowerOfTwo(
            static_cast<int>(2.0f * std::max(rectWidth * pixelWidth, rectHeight * pixelHeight)));
        minimum = 16;
        break;
    case kLightDirectional:
        limit = std::min(bigMemory ? 4096 : 2048, caps.maxTextureSize);
        size = NextPowerOfTwo(
            static_cast<int>(3.8f * static_cast<float>(static_cast<int>(std::max(pixelWidth, pixelHeight)))));
        minimum = 32;
        break;
    case kLightPoint:
        limit = std::min(bigMemory ? 1024 : 512, caps.maxCubemapSize);
        size = NextPowerOfTwo(static_cast<int>(std::max(rectWidth * pixelWidth, rectHeight * pixelHeight)));
        minimum = 16;
        break;
    default:
        return 128;
    }
    // The shift comes before the limit, so a first step may change nothing. A 1920 pixel wide view
    // gives 3.8 * 1920 = 7296, rounded up to 8192; shifted by 1 it is 4096, which is also what a
    // limit of 4096 makes of the unshifted size.
    size >>= std::clamp(resolutionShift, 0, 30);
    if (size < minimum)
        size = minimum;
    // Tested last so that the device limit wins over the minimum.
    if (size > limit)
        size = limit;
    return size;
}

// kShadowFormatNone can come back for point lights alone, and cube is already true by then, so
// test the format before using the flag.
int ChooseShadowMapFormat(int lightType, const ShadowDeviceCaps& caps, bool& cube)
{
    if (lightType != kLightPoint)
    {
        cube = false;
        return caps.nativeShadowMaps ? kShadowFormatShadowMap : kShadowFormatDepth;
    }
    cube = true;
    if (!caps.pointLightShadows)
        return kShadowFormatNone;
    if (caps.prefersPackedPointShadows)
        return caps.renderFormats[0] ? kShadowFormatARGB32 : kShadowFormatNone;
    // Formats 14, 12, 15 in this order of preference.
    if (caps.renderFormats[2])
        return kShadowFormatRFloat;
    if (caps.renderFormats[1])
        return kShadowFormatRGFloat;
    if (caps.renderFormats[3])
        return kShadowFormatRHalf;
    return kShadowFormatNone;
}

// Takes 30 percent of what is left: 1024 MB with 424 MB in use leaves 614400 KB, hence 184320. The
// result is negative once usage exceeds the total, and then no size fits in FitShadowMapToMemory.
int ComputeShadowMemoryBudgetKB(float videoMemoryMB, int64_t renderTextureBytes, int64_t textureBytes)
{
    const int64_t total = static_cast<int64_t>(videoMemoryMB * 1024.0f);
    const int64_t usedKB = (renderTextureBytes + textureBytes) / 1024;
    return static_cast<int>(0.3 * static_cast<double>(total - usedKB));
}

// Width and height are halved in place and stay changed on failure.
bool FitShadowMapToMemory(int& width, int& height, int format, bool cube, int budgetKB)
{
    for (;;)
    {
        const int64_t bytes = RenderTexture::EstimateMemorySize(width, height, 1, format, kDepthFormat16,
                                                                cube ? kTexDimCUBE : kTexDim2D, false, 1);
        if (bytes / 1024 < budgetKB)
            break;
        const int previousWidth = width;
        const int previousHeight = height;
        width /= 2;
        height /= 2;
        // Tests the sizes from before the halving, which guarantees an end. Leaving here means a
        // side has dropped to 4 or less, so the return below reports failure: with no budget, 64
        // runs through 32, 16 and 8 to 4.
        if (previousHeight < 10 || previousWidth <= 9)
            break;
    }
    return width >= 5 && height > 4;
}

// Built once on first use; initialisation of a local static is thread-safe, and the reference
// stays valid for later calls.
const Matrix4x4f& GetClipToTextureMatrix()
{
    static const Matrix4x4f matrix = MakeClipToTexture();
    return matrix;
}

Matrix4x4f ComputeSpotShadowMatrices(const Matrix4x4f& worldToLight, float cotanHalfAngle,
                                     float shadowNearPlane, float range, Matrix4x4f& view,
                                     Matrix4x4f& projection)
{
    Matrix4x4f flip;
    // The light looks along +z, but the view space looks along -z, so z is mirrored after
    // worldToLight.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    view = Multiply(flip, worldToLight);
    projection.SetPerspectiveCotan(cotanHalfAngle, std::max(shadowNearPlane, 0.1f), range);
    // Takes a world point through view, projection and the 0..1 mapping. The view and projection
    // outputs stay free of that last mapping.
    return Multiply(GetClipToTextureMatrix(), Multiply(projection, view));
}

void ComputePointShadowFaces(const Vector3f& lightPosition, float shadowNearPlane, float range,
                             Matrix4x4f views[6], Vector3f viewDirections[6], Matrix4x4f& projection)
{
    // Rows of each face's rotation, in the cube map order +x, -x, +y, -y, +z, -z. The third row
    // points backwards, which is why the view direction is its negation: (-1, 0, 0) for face 0
    // looks along +x.
    static const float kAxes[6][3][3] = {
        {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    projection.SetPerspective(90.0f, 1.0f, std::max(shadowNearPlane, 0.1f), range * 1.01f);
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(-lightPosition.x, -lightPosition.y, -lightPosition.z));
    for (int face = 0; face < 6; ++face)
    {
        Matrix4x4f rotation;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                rotation.Get(row, column) = kAxes[face][row][column];
        // The translation must act first, so that the light is at the origin when the face
        // rotates.
        views[face] = Multiply(rotation, translate);
        viewDirections[face] = Vector3f(-kAxes[face][2][0], -kAxes[face][2][1], -kAxes[face][2][2]);
    }
}

void GetShadowCascadeLayout(int count, int& columns, int& rows)
{
    columns = count >= 2 ? 2 : 1;
    rows = count >= 4 ? 2 : 1;
}

// Expects matrices that already end in 0..1 texture space and squeezes each used one into its
// atlas cell. In a 2 by 2 grid, cascade 3 gets scale 0.5 and offset (0.5, 0.5), so its x and y
// cover 0.5..1.
void PackShadowCascadeMatrices(Matrix4x4f matrices[kMaxShadowCascades], const bool used[kMaxShadowCascades],
                               int columns, int rows)
{
    int lowestUsed = -1;
    for (int k = 0; k < kMaxShadowCascades; ++k)
    {
        if (!used[k])
        {
            matrices[k].SetZero();
            continue;
        }
        if (lowestUsed < 0)
            lowestUsed = k;
        const int column = columns > 0 ? k % columns : 0;
        const int row = columns > 0 ? k / columns : 0;
        Matrix4x4f cell;
        cell.Get(0, 0) = 1.0f / static_cast<float>(columns);
        cell.Get(1, 1) = 1.0f / static_cast<float>(rows);
        cell.Get(0, 3) = static_cast<float>(column) / static_cast<float>(columns);
        cell.Get(1, 3) = static_cast<float>(row) / static_cast<float>(rows);
        matrices[k] = Multiply(cell, matrices[k]);
    }
    // Unused slots receive the lowest used cascade's packed matrix. This needs a second pass,
    // since an unused slot may precede that cascade. With none used, the source is a zeroed matrix
    // and all stay zero.
    const int source = lowestUsed >= 0 ? lowestUsed : kMaxShadowCascades - 1;
    for (int k = 0; k < kMaxShadowCascades; ++k)
        if (!used[k])
            matrices[k] = matrices[source];
}

void GetShadowCascadeViewport(int column, int row, int cascadeWidth, int cascadeHeight, int cascadeCount,
                              int viewport[4])
{
    // A lone cascade keeps a one-texel border: a 1024 map is drawn from 1 with a width of 1022.
    // With several cascades each viewport fills its whole cell.
    if (cascadeCount == 1)
    {
        viewport[0] = column * cascadeWidth + 1;
        viewport[1] = row * cascadeHeight + 1;
        viewport[2] = cascadeWidth - 2;
        viewport[3] = cascadeHeight - 2;
        return;
    }
    viewport[0] = column * cascadeWidth;
    viewport[1] = row * cascadeHeight;
    viewport[2] = cascadeWidth;
    viewport[3] = cascadeHeight;
}
