// Writes seeds for RichTextTagsFuzzer into the folder given: texts with
// every tag kind, nested, unbalanced and with odd values, as UTF-16
// little-endian bytes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        // Without a folder nothing is written, and the exit code is 1.
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    // Makes missing parent folders too; a folder that already exists is kept, and seeds of the
    // same name are overwritten.
    std::filesystem::create_directories(folder);
    const char16_t* const texts[] = {
        u"plain text",
        u"<b>bold</b> and <i>italic</i>",
        u"<color=#ff8000ff>orange</color> <color=red>red</color>",
        u"<size=24>big</size><SIZE=2>small</SIZE>",
        u"<material=1>m</material>",
        u"<quad material=1 size=20 x=0.1 y=0.1 width=0.5 height=0.5/>",
        u"<b><i><color=#00ff00>nested</color></i></b>",
        u"<b>open only",
        u"closed only</i>",
        u"<b><i>crossed</b></i>",
        u"<color=#12>short colour</color><size=-3>negative</size>",
        u"\u00e9t\u00e9 <b>\U0001F600</b>",
    };
    int written = 0;
    for (const char16_t* text : texts)
    {
        // Twelve texts give the names text-0 to text-11.
        std::ofstream out(folder / ("text-" + std::to_string(written++)), std::ios::binary);
        for (const char16_t* c = text; *c != 0; ++c)
        {
            // Low byte first, as the fuzz target reads it: U+00E9 becomes E9 00, and U+1F600, a
            // surrogate pair, takes four bytes.
            out.put(static_cast<char>(*c & 0xFF));
            out.put(static_cast<char>(*c >> 8));
        }
        // A stream stays in its failed state, so this one check covers the opening and the puts
        // above.
        if (!out)
            return 1;
    }
    return 0;
}
