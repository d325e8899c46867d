/*
 * Builds a package in memory as one run of bytes: Write walks the graphs in order, numbers going
 * through PutU32 and names through PutText. Every count comes before its items and there are no
 * offsets, so a reader must take the fields in exactly this order.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes packages of the procedural-texture kit stand-in
// (Platform/TextureKit/TextureKit.h): "TKP1", graph count, then per graph its
// name, inputs {uid, type, name} and output UIDs.
struct TextureKitPackageWriter
{
    struct Input
    {
        uint32_t uid;
        int32_t type;
        std::string name;
    };
    struct Graph
    {
        std::string name;
        std::vector<Input> inputs;
        std::vector<uint32_t> outputs;
    };
    std::vector<Graph> graphs;

    static void PutU32(std::vector<uint8_t>& out, uint32_t value)
    {
        // Low byte first on any host: 0x01020304 goes out as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    static void PutText(std::vector<uint8_t>& out, const std::string& text)
    {
        // The length is in bytes and no terminator follows.
        PutU32(out, static_cast<uint32_t>(text.size()));
        out.insert(out.end(), text.begin(), text.end());
    }
    std::vector<uint8_t> Write() const
    {
        std::vector<uint8_t> out = {'T', 'K', 'P', '1'};
        PutU32(out, static_cast<uint32_t>(graphs.size()));
        for (const Graph& graph : graphs)
        {
            PutText(out, graph.name);
            PutU32(out, static_cast<uint32_t>(graph.inputs.size()));
            for (const Input& input : graph.inputs)
            {
                PutU32(out, input.uid);
                // A negative type keeps its bit pattern: -1 becomes FF FF FF FF.
                PutU32(out, static_cast<uint32_t>(input.type));
                PutText(out, input.name);
            }
            PutU32(out, static_cast<uint32_t>(graph.outputs.size()));
            for (uint32_t uid : graph.outputs)
                PutU32(out, uid);
        }
        return out;
    }
};
