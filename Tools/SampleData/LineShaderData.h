#pragma once

// The line kit's own shader ("Lines/VertexColors") as the sample Data
// carries it: the kit's shader text with its "gles3 " and "gles " programs,
// named by the script mapper, so that a line built without a material finds
// it by name and draws in its vertex colours at either OpenGL ES level.

#include "Testing/Graphics/ShaderFixtureWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// Its local identifier in the managers' assets file, after the particle shader's
// material and texture.
constexpr int64_t kLineShaderPathID = 5903;

ShaderFixture MakeLineShaderFixture(int64_t pathID = kLineShaderPathID);
// Adds it to the shaders the mapper names; false with the error when one of
// them has its name or path ID already.
bool AddLineShaderFixture(std::vector<ShaderFixture>& shaders, std::string& error);
