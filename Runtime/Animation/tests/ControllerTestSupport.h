/*
 * Assembles a controller stream by hand, so that tests can store tables a normal writer might not
 * produce. StoredController builds the constant, serialises it with WriteBlob and uses
 * ControllerBytes to put the name, size, texts, ranges and indices around it. The order of the
 * calls is the stream format, and nothing checks the ranges against the indices.
 */
#pragma once

// The stored form of animator controllers for tests: any built constant with
// texts and behaviour tables, as the asset reads it.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Kinetra/tests/KinetraBuilders.h"
#include "Runtime/Animation/Kinetra/tests/KinetraControllerBuilder.h"

namespace animation_testing
{
// Stored as four 32-bit words in member order, 16 bytes for each range; a layer of -1 is written
// as 0xffffffff.
struct Range
{
    uint32_t stateID;
    int32_t layer;
    uint32_t start, count;
};

// The stored form of a controller, field by field.
class ControllerBytes
{
public:
    std::vector<uint8_t> bytes;

    void U32(uint32_t value)
    {
        const size_t at = bytes.size();
        bytes.resize(at + 4);
        std::memcpy(bytes.data() + at, &value, 4);
    }
    // Writes the length, the characters without a terminator, then zeros up to a multiple of four
    // of the whole buffer. At the start of a stream, "walker" takes 4 + 6 bytes and 2 of padding,
    // 12 in all.
    void Text(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    void Append(const std::vector<uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
};

// A controller of one layer with one state and a float parameter.
inline kinetra_testing::ControllerBuilder OneStateController()
{
    kinetra_testing::ControllerBuilder builder;
    builder.parameters = {{0x77, kinetra::kFloatType, 0.5f}};
    builder.layers = {kinetra_testing::LayerSpec()};
    kinetra_testing::MachineSpec machine;
    kinetra_testing::StateSpec state;
    state.nameID = 10;
    state.trees = {{kinetra_testing::Leaf(0)}};
    machine.states = {state};
    builder.machines = {machine};
    return builder;
}

inline std::vector<uint8_t>
StoredController(uint32_t controllerSize, const std::vector<std::pair<uint32_t, std::string>>& texts,
                 const std::vector<Range>& ranges, const std::vector<uint32_t>& indices,
                 const kinetra_testing::ControllerBuilder& builder = OneStateController())
{
    // The constant lives in this local allocator, so it must be serialised before the function
    // returns.
    kinetra::memory::ChainedAllocator blob;
    kinetra::ControllerConstant* constant = builder.Build(blob);

    ControllerBytes out;
    out.Text("walker");
    out.U32(controllerSize);
    out.Append(kinetra_testing::WriteBlob(*constant, &blob));
    out.U32(static_cast<uint32_t>(texts.size()));
    for (const auto& [key, text] : texts)
    {
        out.U32(key);
        out.Text(text);
    }
    out.U32(0); // clips
    out.U32(static_cast<uint32_t>(ranges.size()));
    for (const Range& range : ranges)
    {
        out.U32(range.stateID);
        out.U32(static_cast<uint32_t>(range.layer));
        out.U32(range.start);
        out.U32(range.count);
    }
    out.U32(static_cast<uint32_t>(indices.size()));
    for (uint32_t index : indices)
        out.U32(index);
    out.U32(0); // behaviours
    return out.bytes;
}

} // namespace animation_testing
