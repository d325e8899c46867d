#pragma once

// The immediate-mode GUI's default skin in the built-in resources: a skin
// asset whose twenty built-in styles have the native defaults, with the
// built-in font as its font. Its script asset is kept with the other
// scripts in the global managers' file (awake before any built-in loads).

#include "Tools/SampleData/SampleDataParts.h"
#include "Tools/SampleData/SkyScene.h"

#include <string>
#include <vector>

class LiveObjectFileWriter;
namespace zembla
{
class Object;
}
namespace TextRenderingPrivate
{
class Font;
}

// The skin class's script asset, appended to `scripts`; false with the
// reason when the managed runtime lacks the class.
bool MakeDefaultSkinScript(OwnedObjects& owned, std::vector<SampleScriptAsset>& scripts, std::string& error);

class DefaultSkinWriter
{
public:
    // Adds the skin to the writer, its script referred to in the scripts'
    // file; false with the reason when the skin cannot be made.
    bool Add(LiveObjectFileWriter& writer, OwnedObjects& owned, const SampleScriptAsset& script,
             TextRenderingPrivate::Font& font, std::string& error);
    // The styles' native records go once the file is written.
    ~DefaultSkinWriter();

private:
    zembla::Object* m_Skin = nullptr;
};
