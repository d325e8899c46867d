// The kit's distance-field shader as a font's material draws with it: one
// blended pass of the GLSL ES 3 source file for both stages, without depth
// writes, with the kit's material properties and their defaults. Each stage
// has an unmasked variant and one per mask keyword ("TEXTKIT_MASK_SOFT",
// "TEXTKIT_MASK_HARD", "TEXTKIT_MASK_SPARE"), the source with the keyword
// defined after its `#version` line.
#pragma once

#include "Testing/ShaderFixtureWriter.h"

#include <cstdint>
#include <string>

namespace font_asset_maker
{
// The shader `name` at `pathID` over the source in `sourceFile`; false with
// the reason when the source cannot be read.
bool MakeDistanceFieldShader(const char* sourceFile, const std::string& name, int64_t pathID, ShaderFixture& shader,
                             std::string& error);
} // namespace font_asset_maker
