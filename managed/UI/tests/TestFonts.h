#pragma once

// Fonts for texts in the tests and benchmarks, made from the text library's
// test font files (ORVEX_TEST_FONT_DIR), under a ScopedTestFontConfig: "Orvex Test Sans" has a space,
// "A", "B", "a", "b", "-" and "i". The caller destroys what is made.

#include <cstdio>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "Platform/iOS/CoreText/PlatformFonts.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Text/Faces/FontFaceCache.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "managed/OrvexEngine/TextMesh.h"

namespace ui_test
{
// While it lives the device fonts are the test fonts' own fontconfig set
// and the device font index starts empty.
class ScopedTestFontConfig
{
public:
    ScopedTestFontConfig() : m_Config(FcConfigCreate())
    {
        const std::string file = std::string(ORVEX_TEST_FONT_DIR) + "/fonts.conf";
        FcConfigParseAndLoad(m_Config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue);
        FcConfigBuildFonts(m_Config);
        ios::SetFontConfiguration(m_Config);
        OSFontIndex::Destroy();
    }
    ~ScopedTestFontConfig()
    {
        OSFontIndex::Destroy();
        ios::SetFontConfiguration(nullptr);
        FcConfigDestroy(m_Config);
    }
    ScopedTestFontConfig(const ScopedTestFontConfig&) = delete;
    ScopedTestFontConfig& operator=(const ScopedTestFontConfig&) = delete;

private:
    FcConfig* m_Config;
};

// A dynamic font of the sans file (a bitmap font without glyphs when not
// dynamic) of the size, with a glyph texture of its own, awake as after
// loading; the font and its texture are appended to made.
inline TextRenderingPrivate::Font& NewTestFont(bool dynamic, int32_t size, std::vector<::Object*>& made)
{
    using NativeFont = TextRenderingPrivate::Font;
    auto& font = *static_cast<NativeFont*>(
        ProduceObject(NativeFont::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    made.push_back(&font);
    font.SetName("TestFont");
    font.SetFontSize(size);
    if (dynamic)
    {
        font.SetConvertCase(NativeFont::kDynamicConvertCase);
        std::vector<char> bytes;
        if (FILE* file = std::fopen((std::string(ORVEX_TEST_FONT_DIR) + "/OrvexTestSans.ttf").c_str(), "rb"))
        {
            char buffer[4096];
            size_t read;
            while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
                bytes.insert(bytes.end(), buffer, buffer + read);
            std::fclose(file);
        }
        font.GetFontData().assign(bytes.begin(), bytes.end());
        font.GetFontNames().emplace_back("Orvex Test Sans");
    }
    ::Object* texture = ProduceObject(::Texture2D::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    made.push_back(texture);
    font.SetTexture(PPtr<::Texture>(static_cast<::Texture2D*>(texture)));
    font.AwakeAfterLoad(0);
    return font;
}

inline zembla::Ref<OrvexEngine::Font> ScriptFont(TextRenderingPrivate::Font& font)
{
    return zembla::Ref<OrvexEngine::Font>(reinterpret_cast<OrvexEngine::Font*>(ScriptingWrapperFor(&font)));
}
} // namespace ui_test
