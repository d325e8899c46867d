// Writes seeds for SpriteKitFuzzer into the folder given: the stored fields
// of sprite collections (the sprite tests' quads and triangle, and
// collections the kit builds from packer text), of bitmap fonts (a glyph
// table with kerning and gradient coordinates, and a keyed glyph set) with
// texts in style codes, and texture packer texts.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Testing/Scripting/StoredScriptFields.h"
#include "Testing/fuzz/GuardedStep.h"
#include "scripts/SpriteKit/FontData.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"
#include "scripts/SpriteKit/tests/SpriteKitSpriteFixture.h"
#include "scripts/SpriteKit/tests/TestFonts.h"
#include "scripts/SpriteKit/tests/fuzz/SpriteKitFuzzScene.h"

namespace
{
using sprite_kit::zorpFontData;
using sprite_kit::zorpSpriteCollectionData;
using zembla::Array;
using zembla::Ref;
using zembla::String;

// The value becomes the first byte of a seed. The fuzz target takes that byte modulo 3, so 0, 1
// and 2 must stay matched to the cases of its switch. The char base lets the value go straight to
// the stream as one byte.
enum Reader : char
{
    kCollection = 0,
    kFont = 1,
    kPackerText = 2,
};

// Between them the texts cover mixed line ends, a header line with an unlisted word, blank lines,
// sprites with and without the r and o lines, a zero-sized atlas, an s line with three numbers and
// one with a letter among them. The position of a text here becomes the number in its seed's name.
const char* const kPackerTexts[] = {
    ("h 128\nw 256\nignored header\n~\nn plain\ns 0 0 31 17\n~\n\nn turned\r\nr 1\r\ns 32 0 10 20\r\n~\r\n"
     "n framed\ns 64 0 16 16\no 2 3 20 22\n~\n"),
    "w 256\nh 128\n~\nn a\ns 0 0 8 8\n~\nn b\ns 8 0 8 8\n~\nn c\nr 0\ns 16 0 8 8\no 0 0 8 8\n~\n",
    "h 0\nw 0\n~\nn empty atlas\ns 0 0 0 0\n~\n",
    "~\nn short line\ns 1 2 3\n~\n",
    "~\nn not a number\ns 1 x 3 4\n~\n",
};

// No text may hold a zero byte, since the fuzz target ends the text at the first one. The last
// entry is UTF-8 with characters of two, three and four bytes.
const char* const kTexts[] = {
    "Hello\nworld",
    "^cff0000red^c00ff00green ^g0 gradient ^1^2",
    "a long line that wraps at its width more than once",
    "^^ caret ^c12 short code",
    "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
};

// A stream that failed to open stays failed through the two writes, so the single test at the end
// also reports a folder or file that can't be written to.
bool Write(const std::filesystem::path& path, Reader reader, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.put(reader);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Uses the class description of T, the same one the fuzz target hands to ReadStoredFields, so that
// the bytes are read back field by field as they were written.
template <class T> std::string Stored(T* object)
{
    const std::vector<uint8_t> bytes = stored_fields::StoredFieldBytes(object, zembla::ClassOf<T>());
    return std::string(bytes.begin(), bytes.end());
}

std::string FixtureCollection(sprite_kit_fuzz::Scene& scene)
{
    zorpSpriteCollectionData* data = scene.NewScript<zorpSpriteCollectionData>("Atlas");
    data->collectionName = String::FromUtf8("Atlas");
    data->dataVersion = 3;
    data->entries = Array<Ref<sprite_kit::zorpSpriteEntry>>::New(3);
    (*data->entries)[0] = sprite_kit_test::QuadSprite("quad");
    (*data->entries)[1] = sprite_kit_test::QuadSprite("second", 0.5f);
    (*data->entries)[2] = sprite_kit_test::TriangleSprite("tri");
    data->materialTexturePage = Array<int32_t>::New(1);
    // The bytes are taken while the object is still live; the game object goes straight after, so
    // that it doesn't pile up in the scene.
    std::string bytes = Stored(data);
    sprite_kit_fuzz::DestroyObjectOf(data);
    return bytes;
}

std::string PackerCollection(sprite_kit_fuzz::Scene& scene, const char* text)
{
    // The texts the parser refuses build nothing (and raise).
    Ref<zorpSpriteCollectionData> data;
    GuardedStep(
        [&]
        {
            data = zorpSpriteCollectionData::CreateFromTexturePacker(
                sprite_kit::zorpSpriteSizing::DefaultSizing(), String::FromUtf8(text),
                Ref<OrvexEngine::Texture>(scene.texture.Get()));
        });
    // A step that raised leaves the reference null. The empty string tells main to write no
    // collection seed for this text.
    if (data == nullptr)
        return {};
    std::string bytes = Stored(data.Get());
    sprite_kit_fuzz::DestroyObjectOf(data.Get());
    return bytes;
}

std::string TableFont(sprite_kit_fuzz::Scene& scene)
{
    zorpFontData* font = sprite_kit_test::NewTestFont(*scene.world, 128, "Table");
    // The fuzz target turns kerning and the gradient on, so this font carries data for both: one
    // pair that pulls V 0.25 closer to A, and a gradient texture flag with its steps.
    font->kerningPairs = Array<Ref<sprite_kit::zorpKerningPair>>::New(1);
    (*font->kerningPairs)[0] = zembla::New<sprite_kit::zorpKerningPair>();
    (*font->kerningPairs)[0]->first = 'A';
    (*font->kerningPairs)[0]->second = 'V';
    (*font->kerningPairs)[0]->amount = -0.25f;
    font->hasGradientTexture = true;
    font->gradientSteps = 3;
    std::string bytes = Stored(font);
    sprite_kit_fuzz::DestroyObjectOf(font);
    return bytes;
}

std::string KeyedFont(sprite_kit_fuzz::Scene& scene)
{
    zorpFontData* font = sprite_kit_test::NewTestFont(*scene.world, 0, "Keyed");
    font->keyedGlyphs = true;
    // Keys and values are parallel lists: the glyph at an index belongs to the code at that index,
    // so the two are always added together. The codes are zero, line feed, space, A and the euro
    // sign.
    for (int32_t code : {0, 10, 32, 65, 0x20AC})
    {
        font->glyphKeys->Add(code);
        font->glyphValues->Add(sprite_kit_test::TestGlyph(code));
    }
    std::string bytes = Stored(font);
    sprite_kit_fuzz::DestroyObjectOf(font);
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    // Missing parent folders are made too, and an existing folder is accepted. A failure throws,
    // which ends the program before the runtime starts.
    std::filesystem::create_directories(folder);
    std::unique_ptr<sprite_kit_fuzz::Scene> scene = sprite_kit_fuzz::StartScene("sprite-kit-seeds");
    if (scene == nullptr)
        return 1;
    bool ok = Write(folder / "collection-fixture", kCollection, FixtureCollection(*scene));
    int index = 0;
    for (const char* text : kPackerTexts)
    {
        const std::string name = std::to_string(index++);
        // The write stands left of the && so that it still runs after an earlier failure; one bad
        // file doesn't stop the others.
        ok = Write(folder / ("packer-" + name), kPackerText, text) && ok;
        const std::string built = PackerCollection(*scene, text);
        if (!built.empty())
            ok = Write(folder / ("collection-packer-" + name), kCollection, built) && ok;
    }
    // Each font is stored once and shared: texts 0, 2 and 4 go with the table font, 1 and 3 with
    // the keyed one.
    const std::string fonts[] = {TableFont(*scene), KeyedFont(*scene)};
    index = 0;
    for (const char* text : kTexts)
    {
        const std::string& font = fonts[index % 2];
        // The zero byte parts the text from the font's fields; it is built as a one-character
        // string because appending the literal "\0" would add nothing. "Hello\nworld" has 11
        // characters, so the file holds the reader byte, the text at 1 to 11, the zero at 12 and
        // the font from 13 on.
        ok = Write(folder / ("font-" + std::to_string(index++)), kFont, text + std::string(1, '\0') + font) &&
             ok;
    }
    return ok ? 0 : 1;
}
