/*
 * Gives the font tests a fixture and a device on which glyph placement can be checked. FontTest
 * points the font code at the fixture fonts, sets the graphics limits and owns the objects made
 * through its Make methods. A font from MakeDynamicFont is awake and ready for requests, and its
 * uploads reach the recording device, which logs each sub-rectangle and replays it into an image
 * of the texture. Global state changed in SetUp is put back or cleared in TearDown, so tests that
 * override the caps need no cleanup of their own.
 */
#pragma once

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Platform/iOS/CoreText/PlatformFonts.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

// A recording device that also keeps each texture's pixels as the uploads
// leave them, so tests can look at where glyphs landed.
class GlyphRecordingDevice : public RecordingGfxDevice
{
public:
    struct SubUpload
    {
        TextureID texture;
        int x, y, width, height;
        std::vector<uint8_t> bytes;
    };
    struct Image
    {
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;
    };

    // A full upload replaces the image. Texels stay 0 if there is no data or the format is not
    // Alpha8, and the copy stops at the shorter of data and image, so leftover mip data is
    // ignored.
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int usageMode,
                         int colorSpace) override
    {
        RecordingGfxDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format,
                                            mipCount, uploadFlags, usageMode, colorSpace);
        Image& image = images[texture];
        image.width = width;
        image.height = height;
        image.pixels.assign(static_cast<size_t>(width) * height, 0);
        if (data != nullptr && format == kTexFormatAlpha8)
            std::memcpy(image.pixels.data(), data, std::min(dataSize, image.pixels.size()));
    }
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x,
                                int y, int width, int height, int format, int colorSpace) override
    {
        RecordingGfxDevice::UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height,
                                                   format, colorSpace);
        // The bytes are copied, because the caller's buffer need not outlive the call.
        subUploads.push_back(
            SubUpload{texture, x, y, width, height, std::vector<uint8_t>(data, data + dataSize)});
        // A texture with no full upload before gets an image of 0 x 0 here, and the bounds check
        // below then drops all of its texels. Data is read as one byte per texel, in rows of
        // exactly width bytes.
        Image& image = images[texture];
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                if (x + column < image.width && y + row < image.height)
                    image.pixels[static_cast<size_t>(y + row) * image.width + x + column] =
                        data[static_cast<size_t>(row) * width + column];
    }

    // Sub-uploads of glyphs (the full-texture clears left out).
    size_t GlyphUploadCount(int textureWidth) const
    {
        // An upload is left out only if it starts at (0, 0) and is as wide as the texture. A glyph
        // at the origin still counts, being narrower.
        size_t count = 0;
        for (const SubUpload& upload : subUploads)
            count += upload.width != textureWidth || upload.x != 0 || upload.y != 0 ? 1 : 0;
        return count;
    }

    std::vector<SubUpload> subUploads;
    std::map<TextureID, Image> images;
};

// The directory is a macro that the build has to define.
inline std::string TestFontPath(const char* file)
{
    return std::string(ORVEX_TEST_FONT_DIR) + "/" + file;
}

// A file that cannot be opened gives an empty vector, not an error, so callers have to check for
// it.
inline std::vector<char> ReadFontFile(const std::string& path)
{
    std::vector<char> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + read);
        std::fclose(file);
    }
    return bytes;
}

// The cast to uint8_t keeps bytes above 127 positive: where char is signed, 0xE9 would otherwise
// become 0xFFE9. The terminating zero is not part of the result.
inline std::vector<uint16_t> Units(const char* text)
{
    std::vector<uint16_t> units;
    for (const char* c = text; *c != '\0'; ++c)
        units.push_back(static_cast<uint8_t>(*c));
    return units;
}

// The device fonts are the fixture fonts (their own fontconfig set), the
// device index starts empty, a recording device is current with a 4096 limit
// and sub-rectangle uploads; fonts and textures made here are destroyed.
class FontTest : public testing::Test
{
protected:
    using Font = TextRenderingPrivate::Font;

    void SetUp() override
    {
        m_Config = FcConfigCreate();
        ASSERT_TRUE(FcConfigParseAndLoad(
            m_Config, reinterpret_cast<const FcChar8*>(TestFontPath("fonts.conf").c_str()), FcTrue));
        FcConfigBuildFonts(m_Config);
        ios::SetFontConfiguration(m_Config);
        // The index is dropped after the new configuration is set, so that it is built again from
        // the fixture fonts and holds nothing from an earlier test.
        OSFontIndex::Destroy();
        GraphicsCaps& caps = GetGraphicsCaps();
        // The caps are global, so their values are kept here for TearDown.
        m_SavedMaxSize = caps.maxTextureSize;
        m_SavedFontFlag = caps.fontTextureFlag;
        caps.maxTextureSize = 4096;
        caps.fontTextureFlag = false;
    }
    void TearDown() override
    {
        // Reverse order of creation: the texture of a dynamic font is made after the font and is
        // destroyed before it.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectImmediate(*it, 0);
        m_Objects.clear();
        OSFontIndex::Destroy();
        // The font code lets go of the configuration before it is destroyed two lines on.
        ios::SetFontConfiguration(nullptr);
        ios::SetFontFamilyAliases({});
        FcConfigDestroy(m_Config);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxTextureSize = m_SavedMaxSize;
        caps.fontTextureFlag = m_SavedFontFlag;
    }

    // The fixture owns the font, so a test must not destroy it. The reference stays good as more
    // objects are made, since the vector holds pointers.
    Font& MakeFont()
    {
        Object* object = ProduceObject(Font::kClassID, 0, kMemBaseObject, kCreationModeRegister);
        EXPECT_NE(nullptr, object);
        m_Objects.push_back(object);
        return *static_cast<Font*>(object);
    }
    Texture2D& MakeTexture()
    {
        Object* object = ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreationModeRegister);
        EXPECT_NE(nullptr, object);
        m_Objects.push_back(object);
        return *static_cast<Texture2D*>(object);
    }
    // A dynamic font of the file's bytes (none for a null file) with its own
    // texture, awake as after loading; the names default to the file's family.
    Font& MakeDynamicFont(const char* file, int32_t fontSize, std::vector<const char*> names = {})
    {
        Font& font = MakeFont();
        font.SetName("TestFont");
        font.SetConvertCase(Font::kDynamicConvertCase);
        font.SetFontSize(fontSize);
        if (file != nullptr)
        {
            const std::vector<char> bytes = ReadFontFile(TestFontPath(file));
            EXPECT_FALSE(bytes.empty()) << file;
            font.GetFontData().assign(bytes.begin(), bytes.end());
        }
        // The default name depends on the file name: one containing "Digits" gets "Helvetica",
        // others the family of the plain test font. With no file and no names the font is left
        // nameless.
        if (names.empty() && file != nullptr)
            names.push_back(std::strstr(file, "Digits") != nullptr ? "Helvetica" : "Orvex Test Sans");
        for (const char* name : names)
            font.GetFontNames().emplace_back(name);
        font.SetTexture(PPtr<Texture>(&MakeTexture()));
        // Waking has to follow the setters, as the font sets itself up from the values given
        // above.
        font.AwakeAfterLoad(0);
        return font;
    }

    GlyphRecordingDevice device;
    // Declared after the device, so it is destroyed first and never refers to a dead one. Both are
    // members and thus still there while TearDown destroys the fonts and textures.
    ScopedGfxDevice scope{&device};

private:
    FcConfig* m_Config = nullptr;
    std::vector<Object*> m_Objects;
    int m_SavedMaxSize = 0;
    bool m_SavedFontFlag = false;
};
