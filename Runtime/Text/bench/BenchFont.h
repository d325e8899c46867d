#pragma once

// A dynamic font over a font file, with its glyph texture, as the text
// benchmarks make it: "DejaVu Sans" at the given pixel size. The texture
// limit is raised so that a few hundred glyphs fit without a second growth.

#include <cstdio>
#include <vector>

#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

// The file's bytes; empty when it cannot be read.
inline std::vector<char> ReadBenchFontFile(const char* path)
{
    std::vector<char> data;
    if (FILE* file = std::fopen(path, "rb"))
    {
        char buffer[65536];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            data.insert(data.end(), buffer, buffer + read);
        std::fclose(file);
    }
    return data;
}

struct BenchFont
{
    using Font = TextRenderingPrivate::Font;

    BenchFont(const std::vector<char>& data, int pixelSize)
    {
        GetGraphicsCaps().maxTextureSize = 4096;
        texture = static_cast<::Texture2D*>(
            ProduceObject(::Texture2D::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        font = static_cast<Font*>(ProduceObject(Font::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        font->SetName("DejaVu");
        font->SetConvertCase(Font::kDynamicConvertCase);
        font->SetFontSize(pixelSize);
        font->GetFontNames().emplace_back("DejaVu Sans");
        font->GetFontData().assign(data.begin(), data.end());
        font->SetTexture(PPtr<::Texture>(texture));
        font->AwakeAfterLoad(0);
    }
    ~BenchFont()
    {
        DestroyAndFreeObject(font);
        DestroyAndFreeObject(texture);
    }
    BenchFont(const BenchFont&) = delete;
    BenchFont& operator=(const BenchFont&) = delete;

    ::Texture2D* texture = nullptr;
    Font* font = nullptr;
};
