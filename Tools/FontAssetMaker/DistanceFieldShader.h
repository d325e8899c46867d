// The kit's distance-field shader as a font's material draws with it: one
// blended pass of the source file for both stages, without depth writes,
// with the kit's material properties and their defaults, on the OpenGL ES 3
// level ("gles3 ", the source as GLSL ES 3) and the ES 2 level ("gles ", the
// source as GLSL ES 1.00). Each stage has an unmasked variant and one per
// mask keyword ("TEXTKIT_MASK_SOFT", "TEXTKIT_MASK_HARD",
// "TEXTKIT_MASK_SPARE") on each level, the keyword defined after the
// level's first line.
#pragma once

#include "Testing/Graphics/ShaderFixtureWriter.h"

#include <cstdint>
#include <string>

namespace font_asset_maker
{
// The shader `name` at `pathID` over the source in `sourceFile`; false with
// the reason when the source cannot be read.
bool MakeDistanceFieldShader(const char* sourceFile, const std::string& name, int64_t pathID,
                             ShaderFixture& shader, std::string& error);

// A variant's program text: GLSL ES 3 is the source as it is; GLSL ES 1.00
// is the source without its `#version` line, after `#define
// TEXTKIT_GLSL_ES1` and the enabled derivatives extension. The keyword (none
// when null) is defined after the first line.
std::string DistanceFieldProgramText(const std::string& source, bool glslEs1, const char* keyword);
} // namespace font_asset_maker
