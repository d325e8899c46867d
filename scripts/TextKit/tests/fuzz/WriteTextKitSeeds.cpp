// Writes seeds for TextKitFuzzer into the folder given: texts with every tag
// the kit knows (nested, unclosed, with odd values, escapes), under several
// layout switches, in the grid font; and texts drawn in the grid font's
// stored fields (as its asset's file holds them), read back by the target.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/Scripting/StoredScriptFields.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"

namespace
{
// Position matters, because main picks the switch byte by index modulo the seven entries of
// kSwitches. The text with escapes is at index 17, and 17 % 7 is 3, which selects 0x05 and so
// turns escape parsing on. A text inserted before it would shift that pairing. No text may contain
// a zero byte, since the target ends the text there and reads font fields from what follows.
const char* const kTexts[] = {
    "plain text that wraps over more than one line of the rect",
    "<b>bold</b> <i>italic</i> <u>under</u> <s>struck</s> <b><i>both</i></b>",
    "<lowercase>LOW</lowercase> <uppercase>up</uppercase> <allcaps>all</allcaps> <smallcaps>Small</smallcaps>",
    "x<sup>2</sup> H<sub>2</sub>O <size=+10>big</size> <size=150%>half</size> <size=-3>less</size>",
    "<pos=50%>at half <space=2.5>gap <width=100>narrow</width> <cspace=1.5em>wide</cspace>",
    "<mspace=12>mono</mspace> <indent=10%>in</indent> <line-indent=4>line</line-indent>",
    "<margin=10%>m</margin> <margin-left=5><margin-right=6>lr</margin> <line-height=120%>lh</line-height>",
    "<voffset=1em>up</voffset> <align=center>mid</align> <align=right>r</align> <align=justified>j</align>",
    "<color=#FF000080>red</color> <color=orange>o</color> <#00ff00>g</color> <alpha=#80>a <color=#12>short",
    "<font=\"Missing\">f</font> <link=\"id\">link</link> <a name=\"x\">a</a> <action>act</action>",
    "<nobr>no break here at all</nobr> one<page>two<page>three",
    "<noparse><b>shown</b></noparse> <style=\"Missing\">s</style> <sprite=3> <sprite name=\"x\">",
    "<b>open only <i>and more",
    "closed only</i></b></color></size>",
    "<b><i>crossed</b></i>",
    "<size=99999999999>huge</size><size=1e38>e</size><cspace=-99999>n</cspace>",
    "<<b>>>< b><b =1>< /b></ b>",
    "tab\there\\nescaped\\u0041\\U00000042 new\nline\rcr",
    "\xe3\x80\x8c\xe4\xb8\xad\xe6\x96\x87\xe3\x80\x81\xe6\x96\x87\xe5\xad\x97\xe3\x80\x8d \xf0\x9f\x98\x80",
    "AVAV To To <mark=#ffff0080>marked</mark> <gradient=\"g\">grad</gradient> <rotate=45>r</rotate>",
};
// Word wrapping; wrapping and automatic sizing; escapes parsed; ellipsis,
// truncation and pages (overflow modes 1, 3 and 5) with wrapping.
const uint8_t kSwitches[] = {0x00, 0x01, 0x03, 0x05, 0x09, 0x19, 0x29};

bool Write(const std::filesystem::path& path, const std::string& bytes)
{
    // Binary mode keeps line feeds and font bytes unchanged on platforms that translate text
    // files. If opening fails, the stream stays failed through the write, so the one test at the
    // end covers both.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string FontBytes(const text_kit::testing::GridFontOptions& options)
{
    // The font lives only as long as this call: its stored fields are copied out before it is
    // destroyed. An empty result means failure, which main turns into exit code 1.
    zembla::Ref<text_kit::TextKitFontAsset> font = text_kit::testing::MakeGridFont(options);
    if (font == nullptr)
        return {};
    const std::vector<uint8_t> bytes =
        stored_fields::StoredFieldBytes(font.Get(), zembla::ClassOf<text_kit::TextKitFontAsset>());
    text_kit::testing::DestroyGridFont(font);
    // Building the string from a range keeps zero bytes inside the font data, where a conversion
    // from a C string would stop at the first.
    return std::string(bytes.begin(), bytes.end());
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
    std::filesystem::create_directories(folder);
    // These three steps run in the same order as in the target's initializer, and must come before
    // the first font is made.
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    if (!StartEngineScriptingRuntime("text-kit-seeds", true))
        return 1;
    bool ok = true;
    int written = 0;
    for (const char* text : kTexts)
    {
        // Read before the increment in the next statement, so the file number and the switches
        // belong together: text-8 gets entry 8 % 7 = 1, which is 0x01.
        const uint8_t switches = kSwitches[written % std::size(kSwitches)];
        // Write stands to the left of && so that it still runs after an earlier failure; one bad
        // file does not stop the rest, but ok stays false.
        ok = Write(folder / ("text-" + std::to_string(written++)), std::string(1, char(switches)) + text) &&
             ok;
    }
    std::vector<int32_t> codes = text_kit::testing::GridAlphanumerics();
    codes.push_back(' ');
    // Three different shapes of asset: a full set with a kerning pair, a tiny one with tab and
    // line feed among its characters, and one with no characters that is left unbuilt.
    const std::string fonts[] = {
        FontBytes(text_kit::testing::GridFontOptions(codes).Kerning({{'A', 'V', -1.5f}})),
        FontBytes(text_kit::testing::GridFontOptions(std::vector<int32_t>{'A', '\t', 10}).TabSpaces(4)),
        FontBytes(text_kit::testing::GridFontOptions(std::vector<int32_t>{}).Unbuilt()),
    };
    int fontIndex = 0;
    for (const std::string& font : fonts)
    {
        if (font.empty())
            return 1;
        const std::string text = kTexts[fontIndex % std::size(kTexts)];
        // The layout the target expects: switch byte, text, one zero, font fields. The zero is
        // made with a count because a "\0" literal would append nothing, and the target would then
        // take the font bytes as text.
        ok = Write(folder / ("font-" + std::to_string(fontIndex++)),
                   std::string(1, char(0x01)) + text + std::string(1, '\0') + font) &&
             ok;
    }
    return ok ? 0 : 1;
}
