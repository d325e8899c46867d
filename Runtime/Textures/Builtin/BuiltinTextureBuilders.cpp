/*
 * Builds small textures, cubemaps and volumes in memory by calling a generator function for each
 * texel. The builders share one path: create the object, initialise its storage, set flags, name
 * and colour space, fill the base level, then upload; a failed creation or initialisation returns
 * null. The generators know nothing of formats and simply write bytes at the given address, so a
 * caller must pair each with a format that has room for them. One random state is shared by the
 * whole program, so textures that draw from it depend on the order in which they are built.
 */
#include "Runtime/Textures/Builtin/BuiltinTextureBuilders.h"

#include <cmath>
#include <cstring>

#include "Runtime/Textures/Builtin/LightAttenuation.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Textures/Texture3D/Texture3D.h"

namespace
{
constexpr int kBuiltinHideFlags = 61;
constexpr int kAwakeFromCode = 4;
constexpr int kCubeFaceCount = 6;
constexpr int kWrapClamp = 1;

// Four words of state for a xorshift generator. They must not all be 0, since shifts and XORs
// would then produce 0 for ever.
struct XorShift128
{
    uint32_t x, y, z, w;
};
// The state of the generator seeded with 0.
constexpr XorShift128 kSeededWithZero = {0, 1, 0x6C078966u, 0x714ACB3Fu};
// Every draw advances this one state, so a value depends on how many draws came before it since
// the last reset.
XorShift128 s_Random = kSeededWithZero;

uint8_t ToByte(float value)
{
    // Written as a negated test so that NaN, which fails every comparison, also ends up as 0
    // instead of reaching the integer cast.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    // Adding 0.5 before the cut rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(static_cast<int>(value * 255.0f + 0.5f));
}

// The 16-bit twin of ToByte with the same treatment of NaN and of both ends: 0.5 gives 32767.5 +
// 0.5 = 32768.
uint16_t ToUInt16(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 65535;
    return static_cast<uint16_t>(static_cast<int>(value * 65535.0f + 0.5f));
}

// Writes four bytes whatever the format, so texels filled through here need at least four bytes
// each. Smaller ones would spill into their neighbours and, at the end, past the image.
void SetBytes(uint8_t* texel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    texel[0] = r;
    texel[1] = g;
    texel[2] = b;
    texel[3] = a;
}

// The value stored for an already clamped lookup value: floor(v * max + 0.5).
int StoreLookup(float value, float maximum)
{
    return static_cast<int>(std::floor(value * maximum + 0.5f));
}

// The standard sRGB curve: a straight line near black, then a power of 1/2.4, with both ends held
// to 0 and 1. A linear 0.5 becomes 1.055 * 0.749 - 0.055, about 0.735.
float EncodeSRGB(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 0.4166667f) - 0.055f;
    return 1.0f;
}

// Object and texture are two parameters, but the builders pass the same object for both. A null
// name leaves the texture's name untouched. It runs before the upload, so the colour space is
// already stored by then.
void Hide(Object& object, const char* name, int colorSpace, Texture& texture)
{
    object.SetHideFlags(kBuiltinHideFlags);
    texture.SetStoredColorSpaceNoApply(colorSpace);
    if (name != nullptr)
        texture.SetName(name);
}

// texelStep is the distance between the addresses given to the generator, kept apart from the
// format's own texel size, which sets the row length. The caller receives null on failure and has
// nothing to clean up.
Texture2D* CreateBuiltinTexture2DWithStep(const char* name, int width, int height, TextureFormat format,
                                          Texture2DTexelGenerator generator, int colorSpace, bool mipMaps,
                                          int texelStep)
{
    Texture2D* texture = Texture2D::CreateFromCode(kAwakeFromCode, kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kBuiltinHideFlags);
    if (!texture->InitTexture(width, height, format, mipMaps ? kTextureInitMipMaps : 0, 1, -1, nullptr))
    {
        DestroyObjectImmediate(texture, 0);
        return nullptr;
    }
    Hide(*texture, name, colorSpace, *texture);
    texture->GetSettings().m_Aniso = 0;
    // The pixel pointer is fetched after this call, so the generator writes into the data the
    // texture holds from here on. A pointer taken earlier might not belong to it.
    texture->UnshareTextureData();
    // If there is no pixel memory the fill is skipped, but the texture is still updated and
    // returned.
    if (uint8_t* texels =
            texture->GetPixelData() != nullptr ? texture->GetPixelData()->GetImageData(0, 0) : nullptr)
    {
        const size_t rowBytes = static_cast<size_t>(width) * GetBytesFromTextureFormat(format);
        for (int y = 0; y < height; ++y)
        {
            uint8_t* row = texels + rowBytes * static_cast<size_t>(y);
            // Texels are visited row by row with x running fastest. Generators that draw random
            // numbers rely on this fixed order to give the same picture after a reset.
            for (int x = 0; x < width; ++x)
                generator(texture, row + static_cast<size_t>(x) * texelStep, x, y, width, height);
        }
    }
    // The generator has filled level 0 alone, so a texture with mipmaps takes the full update and
    // one without takes the variant that leaves them out.
    if (mipMaps)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    return texture;
}
} // namespace

Texture2D* CreateBuiltinTexture2D(const char* name, int width, int height, TextureFormat format,
                                  Texture2DTexelGenerator generator, int colorSpace, bool mipMaps)
{
    return CreateBuiltinTexture2DWithStep(name, width, height, format, generator, colorSpace, mipMaps,
                                          GetBytesFromTextureFormat(format));
}

// For generators that write 16-bit values. Clearing the lowest bit makes the step even: 2 stays 2
// and 3 becomes 2, but 1 would become 0, so the format needs at least two bytes per texel.
Texture2D* CreateBuiltinTexture2D16(const char* name, int width, int height, TextureFormat format,
                                    Texture2DTexelGenerator generator, int colorSpace, bool mipMaps)
{
    return CreateBuiltinTexture2DWithStep(name, width, height, format, generator, colorSpace, mipMaps,
                                          GetBytesFromTextureFormat(format) & ~1);
}

// Turns a cube texel into the direction through it. The faces run +x, -x, +y, -y, +z, -z; face
// must be 0 to 5, and direction must have room for three floats. The result is not normalised:
// face 0, column 0, row 0 gives (1, 1, 1).
void GetCubeFaceDirection(int face, int column, int row, int size, float* direction)
{
    // Sampled at the texel's edge, not its centre, so -1 is reached but 1 is not: size 4 gives -1,
    // -0.5, 0 and 0.5.
    const float u = 2.0f * static_cast<float>(column) / static_cast<float>(size) - 1.0f;
    const float v = 2.0f * static_cast<float>(row) / static_cast<float>(size) - 1.0f;
    const float table[kCubeFaceCount][3] = {
        {1.0f, -v, -u}, {-1.0f, -v, u}, {u, 1.0f, v}, {u, -1.0f, -v}, {u, -v, 1.0f}, {-u, -v, -1.0f},
    };
    std::memcpy(direction, table[face], sizeof(table[face]));
}

Cubemap* CreateBuiltinCubemap(const char* name, int size, TextureFormat format, CubeTexelGenerator generator,
                              int colorSpace)
{
    Cubemap* cubemap = Cubemap::CreateFromCode(kAwakeFromCode, kMemBaseObject);
    if (cubemap == nullptr)
        return nullptr;
    cubemap->SetHideFlags(kBuiltinHideFlags);
    // Asks for six images and no mipmaps, which is why the upload below is the variant that leaves
    // mipmaps alone.
    if (!cubemap->InitTexture(size, size, format, 0, kCubeFaceCount, -1, nullptr))
    {
        DestroyObjectImmediate(cubemap, 0);
        return nullptr;
    }
    Hide(*cubemap, name, colorSpace, *cubemap);
    const int texelStep = GetBytesFromTextureFormat(format);
    cubemap->UnshareTextureData();
    for (int face = 0; face < kCubeFaceCount; ++face)
    {
        uint8_t* faceTexels =
            cubemap->GetPixelData() != nullptr ? cubemap->GetPixelData()->GetImageData(face, 0) : nullptr;
        // A face without memory is passed over and the others are still filled.
        if (faceTexels == nullptr)
            continue;
        for (int row = 0; row < size; ++row)
        {
            uint8_t* texels = faceTexels + static_cast<size_t>(row) * size * texelStep;
            for (int column = 0; column < size; ++column)
            {
                float direction[3];
                GetCubeFaceDirection(face, column, row, size, direction);
                generator(texels + static_cast<size_t>(column) * texelStep, direction);
            }
        }
    }
    cubemap->UpdateImageDataDontTouchMipmap();
    // Clamping is set on the settings after the upload, and ApplySettings then puts it into
    // effect.
    cubemap->GetSettings().m_WrapMode = kWrapClamp;
    cubemap->ApplySettings();
    return cubemap;
}

Texture3D* CreateBuiltinTexture3D(const char* name, int width, int height, int depth, TextureFormat format,
                                  Texture3DTexelGenerator generator, int colorSpace)
{
    Texture3D* texture = Texture3D::CreateFromCode(kAwakeFromCode, kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kBuiltinHideFlags);
    if (!texture->InitTexture(width, height, depth, format, false))
    {
        DestroyObjectImmediate(texture, 0);
        return nullptr;
    }
    Hide(*texture, name, colorSpace, *texture);
    const size_t texelStep = static_cast<size_t>(GetBytesFromTextureFormat(format));
    // One pointer walks the whole volume without recomputing offsets. This holds while the loops
    // nest z, y, x and the texels lie without gaps between rows or slices.
    uint8_t* texel = texture->GetPixelBuffer();
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, texel += texelStep)
                generator(texture, texel, x, y, z, width, height, depth);
    texture->Apply(false);
    return texture;
}

// ---------------------------------------------------------------------------
// Generators

void ResetBuiltinTextureRandom()
{
    // Call before building textures from random values when they must come out the same on each
    // run.
    s_Random = kSeededWithZero;
}

uint32_t NextBuiltinTextureRandom()
{
    // Taken from the old x, so it has to come before the words shift down. On the first draw after
    // a reset x is 0, so t is 0 and the result is 0x714ACB3F ^ 0xE29 = 0x714AC516.
    const uint32_t t = s_Random.x ^ (s_Random.x << 11);
    s_Random.x = s_Random.y;
    s_Random.y = s_Random.z;
    s_Random.z = s_Random.w;
    s_Random.w = s_Random.w ^ (s_Random.w >> 19) ^ t ^ (t >> 8);
    return s_Random.w;
}

// Read back as value / 255 * 2 - 1, 127 is almost 0 and 255 is 1, which is a normal pointing
// straight along z.
void GenerateNormalMapTexel(Texture2D*, uint8_t* texel, int, int, int, int)
{
    SetBytes(texel, 127, 127, 255, 127);
}

void GenerateWhiteTexel(Texture2D*, uint8_t* texel, int, int, int, int)
{
    SetBytes(texel, 255, 255, 255, 255);
}

void GenerateBlackTexel(Texture2D*, uint8_t* texel, int, int, int, int)
{
    SetBytes(texel, 0, 0, 0, 0);
}

// The fourth byte is 0 as well, unlike in the white texel.
void GenerateRedTexel(Texture2D*, uint8_t* texel, int, int, int, int)
{
    SetBytes(texel, 255, 0, 0, 0);
}

void GenerateGreyTexel(Texture2D*, uint8_t* texel, int, int, int, int)
{
    SetBytes(texel, 127, 127, 127, 127);
}

// The three overloads with this name write the same bytes for 2D, volume and cube builders; the
// generator type a builder expects selects the one that is used. Their 128 is one step above the
// 127 of the grey texel.
void GenerateDefaultTexel(Texture2D*, uint8_t* texel, int, int, int, int)
{
    SetBytes(texel, 128, 128, 128, 128);
}

void GenerateDefaultTexel(Texture3D*, uint8_t* texel, int, int, int, int, int, int)
{
    SetBytes(texel, 128, 128, 128, 128);
}

void GenerateDefaultTexel(uint8_t* texel, const float*)
{
    SetBytes(texel, 128, 128, 128, 128);
}

void GenerateBlackCubeTexel(uint8_t* texel, const float*)
{
    SetBytes(texel, 0, 0, 0, 0);
}

void GenerateGrayscaleRampTexel(Texture2D*, uint8_t* texel, int x, int, int, int)
{
    // The column is the value itself, so 256 columns cover 0 to 255 once. A wider texture starts
    // again: column 300 stores 44.
    const uint8_t value = static_cast<uint8_t>(x);
    SetBytes(texel, value, value, value, value);
}

// Stores a random rotation as the 2x2 matrix cos, -sin, sin, cos, moved from -1..1 to 0..1. An
// angle of 0 gives the bytes 255, 128, 128, 255. Each texel uses exactly one draw.
void GenerateRandomRotationTexel(Texture2D*, uint8_t* texel, int, int, int, int)
{
    const float kTwoPi = 6.28318530717958647692f;
    // The low 23 bits divided by 2^23 give a fraction from 0 up to but not including 1, and a
    // float holds 23 bits exactly.
    const float angle =
        static_cast<float>(NextBuiltinTextureRandom() & 0x7FFFFFu) * (1.0f / 8388608.0f) * kTwoPi;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const uint8_t first = ToByte(c * 0.5f + 0.5f);
    SetBytes(texel, first, ToByte(0.5f - s * 0.5f), ToByte(s * 0.5f + 0.5f), first);
}

void GenerateHaloTexel(Texture2D*, uint8_t* texel, int x, int y, int width, int height)
{
    const int hw = width / 2;
    const int hh = height / 2;
    // The half texel makes the picture symmetric: a width of 4 gives -0.75, -0.25, 0.25 and 0.75.
    // Both sides must be at least 2, or the halves are 0 and the division fails.
    const float dx = (static_cast<float>(x - hw) + 0.5f) / static_cast<float>(hw);
    const float dy = (static_cast<float>(y - hh) + 0.5f) / static_cast<float>(hh);
    // This is the squared distance, and the falloff uses it directly. In a 4 x 4 texture an inner
    // texel has d = 0.125 and stores 223; a corner has 1.125 and stores 0.
    const float d = dx * dx + dy * dy;
    texel[0] = d <= 1.0f ? static_cast<uint8_t>(static_cast<int>((1.0f - d) * 255.0f + 0.5f)) : 0;
}

void GenerateAttenuationTexel(Texture2D*, uint8_t* texel, int x, int, int width, int)
{
    // The column is divided by width, not width - 1, so the curve is not sampled at 1: with 256
    // columns the last sample is 255 / 256.
    texel[0] = ToByte(LightAttenuationCurve(static_cast<float>(x) / static_cast<float>(width)));
}

void GenerateAttenuationTexel16(Texture2D*, uint8_t* texel, int x, int, int width, int)
{
    const uint16_t value = ToUInt16(LightAttenuationCurve(static_cast<float>(x) / static_cast<float>(width)));
    // Copied as bytes, since texel is a plain byte pointer with no promise of 16-bit alignment.
    // The value keeps the machine's byte order.
    std::memcpy(texel, &value, sizeof(value));
}

// One entry of a specular lookup: x runs along the highlight angle, y along roughness. The result
// is in 0..1 and sRGB encoded, and both the 8-bit and 16-bit generators store it. Width must be at
// least 2, because it is divided by width - 1.
float ComputeNHxRoughness(int x, int y, int width, int height)
{
    const float nh = std::pow(static_cast<float>(x) / static_cast<float>(width - 1), 0.25f);
    // Subtracting half a row keeps r below 1 on the last row: with height 256 it is 255 / 255.5,
    // about 0.998.
    const float r = static_cast<float>(y) / (static_cast<float>(height) - 0.5f);
    // The argument stays between 0.03 and 0.998, so the logarithm is finite and not 0 and the
    // division below is defined. Row 0 gives p of about -0.0029 and an exponent n near 3 million;
    // the last rows bring n down to about 1.
    const float p = std::log2((1.0f - r) * 0.968f + 0.03f);
    const float q = 10.0f / p;
    const float n = q * q * 0.25f;
    const float kTwoPi = 6.28318530717958647692f;
    // The factor (n + 2) / 2pi is the usual Blinn-Phong normalisation. For large n it goes far
    // above 1 even after the scaling, hence the clamp before the sRGB curve.
    float v = (n + 2.0f) / kTwoPi * std::pow(nh, n) / 445.72195f;
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    v = EncodeSRGB(v);
    // In the last column nh is 1, so the power does not fall off however large n is. For the
    // smoothest rows the value is faded in instead: 0 at r = 0, half at 0.025, unchanged at 0.05.
    if (x >= width - 1 && r <= 0.05f)
        v = v * r / 0.05f;
    return v;
}

void GenerateNHxRoughnessTexel(Texture2D*, uint8_t* texel, int x, int y, int width, int height)
{
    const int value = StoreLookup(ComputeNHxRoughness(x, y, width, height), 255.0f);
    texel[0] = static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// Same curve as the 8-bit version on a scale of 65535, so the sharp highlights of smooth rows keep
// finer steps. It writes two bytes per texel and needs a step that leaves room for them.
void GenerateNHxRoughnessTexel16(Texture2D*, uint8_t* texel, int x, int y, int width, int height)
{
    const int value = StoreLookup(ComputeNHxRoughness(x, y, width, height), 65535.0f);
    const uint16_t stored = static_cast<uint16_t>(value < 0 ? 0 : (value > 65535 ? 65535 : value));
    std::memcpy(texel, &stored, sizeof(stored));
}
