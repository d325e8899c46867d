/*
 * Links texture graph packages into one binary and computes the RGBA8 pixels of its outputs on the
 * CPU. On the linker side, packages are parsed into inputs and base outputs whose UIDs are unique
 * within a LinkerHandle; output copies then name base channels as their sources, and
 * LinkerHandleLink serializes the result. HandleInit reads that binary into containers of its own,
 * so the linker handle may be released afterwards. Callers then push input values and output UIDs,
 * and HandleStart computes the pushed outputs and hands them to the EngineContext's output
 * callback. Handles share just the injection and call-count tables, which one mutex guards.
 */
#include "Platform/TextureKit/TextureKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace texkit
{
namespace
{
// A pending failure for one Call. It takes effect only while times is positive and code is not 0,
// so the default state injects nothing and setting code 0 clears an earlier injection.
struct Injection
{
    uint32_t code = 0;
    int times = 0;
};
std::mutex s_InjectionMutex;
// Both tables are indexed by the Call value and sized by kCount, so a new Call has to be added
// before kCount.
Injection s_Injections[static_cast<int>(Call::kCount)];
int s_CallCounts[static_cast<int>(Call::kCount)];

// Counts the call and answers its injected failure, if any.
uint32_t Enter(Call call)
{
    std::lock_guard<std::mutex> lock(s_InjectionMutex);
    const int i = static_cast<int>(call);
    // The count goes up before the injection is looked at, so a call that fails by injection is
    // counted too. Callers run their null checks before Enter, so a call refused there is neither
    // counted nor uses up an injection.
    ++s_CallCounts[i];
    // With times 2, the next two calls get the code and the third gets kOk.
    if (s_Injections[i].times > 0 && s_Injections[i].code != 0)
    {
        --s_Injections[i].times;
        return s_Injections[i].code;
    }
    return kOk;
}

// Bounds-checked little-endian reader.
struct Reader
{
    const uint8_t* data;
    size_t size;
    // Never passes size: it moves only after Need has accepted the step.
    size_t offset = 0;
    // Stays false after the first failed read, so a parser can read several fields and test once
    // at the end.
    bool ok = true;

    bool Need(size_t count)
    {
        // Comparing with the remaining size avoids the wraparound that offset + count could have
        // with a huge count. With size 20 and offset 16, a count of 4 passes and 5 fails.
        if (!ok || count > size - offset)
            ok = false;
        return ok;
    }
    uint32_t U32()
    {
        if (!Need(4))
            return 0;
        uint32_t value;
        // memcpy works at any alignment. It keeps the machine's own byte order, which gives
        // little-endian fields on a little-endian platform.
        std::memcpy(&value, data + offset, 4);
        offset += 4;
        return value;
    }
    std::string Text()
    {
        // A failed length read gives 0 and clears ok, so Need(0) still refuses. A length beyond
        // the remaining bytes allocates nothing and leaves offset where it was.
        const uint32_t length = U32();
        if (!Need(length))
            return std::string();
        std::string text(reinterpret_cast<const char*>(data + offset), length);
        offset += length;
        return text;
    }
    void Bytes(void* out, size_t count)
    {
        // On failure the target is left untouched; the caller has to look at ok before using it.
        if (Need(count))
        {
            std::memcpy(out, data + offset, count);
            offset += count;
        }
    }
};

// Appends fields in the layout that Reader takes apart: texts carry a 32-bit length and no
// terminator, and nothing is padded.
struct Writer
{
    std::vector<uint8_t> bytes;
    void U32(uint32_t value)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + 4);
    }
    void Text(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    void Bytes(const void* data, size_t count)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + count);
    }
};

struct LinkedInput
{
    // The UID within the link, which differs from the package's own when Claim had to replace it.
    uint32_t uid;
    int32_t type;
    std::string name;
    // Number of the graph instance the input came from. Names such as "$time" repeat across
    // instances, so a lookup needs both the instance and the name.
    uint32_t instance;
    // Nonzero once LinkerHandleSetConstantInput has fixed the value; constantValues counts only
    // then.
    uint32_t constant = 0;
    int32_t constantValues[4] = {0, 0, 0, 0};
};
struct BaseOutput
{
    uint32_t uid;
    // The UID as the package had it, kept because the green pattern is built from it: renumbering
    // after a collision does not change the pixels.
    uint32_t packageUID;
    uint32_t instance;
};
struct ShuffledOutput
{
    uint32_t uid;
    int32_t formatCode;
    int32_t mipmaps;
    // The sourceUID of each channel refers to BaseOutput::uid, not to packageUID.
    ChannelDescription channels;
};

struct Graph
{
    std::string name;
    // UID and type of each input; inputNames runs parallel to it, so both must grow together.
    std::vector<std::pair<uint32_t, int32_t>> inputs;
    std::vector<std::string> inputNames;
    std::vector<uint32_t> outputs;
};

// Parses a package; false when a count or length runs past the bytes.
bool ParsePackage(const void* bytes, size_t size, std::vector<Graph>& graphs)
{
    // Eight bytes are the least a package can have: the four-byte tag and the graph count. On a
    // false return, graphs may already hold the graphs read so far.
    if (bytes == nullptr || size < 8 || std::memcmp(bytes, "TKP1", 4) != 0)
        return false;
    Reader reader{static_cast<const uint8_t*>(bytes), size};
    reader.offset = 4;
    const uint32_t graphCount = reader.U32();
    // The graph count needs no check against the size: the loop ends at the first read that runs
    // out of bytes.
    for (uint32_t g = 0; g < graphCount && reader.ok; ++g)
    {
        Graph graph;
        graph.name = reader.Text();
        const uint32_t inputCount = reader.U32();
        // Each input takes at least 12 bytes: refuse counts the bytes cannot hold.
        if (!reader.ok || inputCount > (size - reader.offset) / 12)
            return false;
        for (uint32_t i = 0; i < inputCount && reader.ok; ++i)
        {
            const uint32_t uid = reader.U32();
            const int32_t type = static_cast<int32_t>(reader.U32());
            graph.inputs.emplace_back(uid, type);
            graph.inputNames.push_back(reader.Text());
        }
        const uint32_t outputCount = reader.U32();
        if (!reader.ok || outputCount > (size - reader.offset) / 4)
            return false;
        for (uint32_t o = 0; o < outputCount && reader.ok; ++o)
            graph.outputs.push_back(reader.U32());
        graphs.push_back(std::move(graph));
    }
    // Catches a read that failed inside the last graph, after its counts had passed. Bytes left
    // over after the last graph are accepted.
    return reader.ok;
}

// Field order and widths must match ReadBinary exactly, since the binary carries no field tags. A
// change here needs the same change there.
void WriteBinary(Writer& writer, const std::vector<LinkedInput>& inputs, const std::vector<BaseOutput>& bases,
                 const std::vector<ShuffledOutput>& outputs)
{
    writer.Bytes("TKL1", 4);
    writer.U32(static_cast<uint32_t>(inputs.size()));
    for (const LinkedInput& input : inputs)
    {
        writer.U32(input.uid);
        writer.U32(static_cast<uint32_t>(input.type));
        writer.Text(input.name);
        writer.U32(input.instance);
        writer.U32(input.constant);
        writer.Bytes(input.constantValues, 16);
    }
    writer.U32(static_cast<uint32_t>(bases.size()));
    for (const BaseOutput& base : bases)
    {
        writer.U32(base.uid);
        writer.U32(base.packageUID);
        writer.U32(base.instance);
    }
    writer.U32(static_cast<uint32_t>(outputs.size()));
    for (const ShuffledOutput& output : outputs)
    {
        writer.U32(output.uid);
        writer.U32(static_cast<uint32_t>(output.formatCode));
        writer.U32(static_cast<uint32_t>(output.mipmaps));
        // Written as the raw 68-byte struct, whose size the header asserts; the 80-byte record
        // size used in ReadBinary rests on it.
        writer.Bytes(&output.channels, sizeof(ChannelDescription));
    }
}

// Reads what WriteBinary wrote, appending to the three vectors. On a false return they may be
// partly filled, which is why HandleInit throws its new handle away.
bool ReadBinary(const uint8_t* bytes, size_t size, std::vector<LinkedInput>& inputs,
                std::vector<BaseOutput>& bases, std::vector<ShuffledOutput>& outputs)
{
    if (bytes == nullptr || size < 4 || std::memcmp(bytes, "TKL1", 4) != 0)
        return false;
    Reader reader{bytes, size};
    reader.offset = 4;
    const uint32_t inputCount = reader.U32();
    // A coarse cap against the whole size that stops absurd counts before the loop. An input
    // record takes at least 36 bytes, so a valid count always passes; the reader finds the exact
    // end.
    if (!reader.ok || inputCount > size / 32)
        return false;
    for (uint32_t i = 0; i < inputCount && reader.ok; ++i)
    {
        LinkedInput input;
        input.uid = reader.U32();
        input.type = static_cast<int32_t>(reader.U32());
        input.name = reader.Text();
        input.instance = reader.U32();
        input.constant = reader.U32();
        reader.Bytes(input.constantValues, 16);
        inputs.push_back(input);
    }
    const uint32_t baseCount = reader.U32();
    // A base output record is exactly 12 bytes: three 32-bit fields.
    if (!reader.ok || baseCount > size / 12)
        return false;
    for (uint32_t i = 0; i < baseCount && reader.ok; ++i)
    {
        BaseOutput base;
        base.uid = reader.U32();
        base.packageUID = reader.U32();
        base.instance = reader.U32();
        bases.push_back(base);
    }
    const uint32_t outputCount = reader.U32();
    // An output record is 80 bytes: three 32-bit fields and the 68-byte channel description.
    if (!reader.ok || outputCount > size / 80)
        return false;
    for (uint32_t i = 0; i < outputCount && reader.ok; ++i)
    {
        ShuffledOutput output;
        output.uid = reader.U32();
        output.formatCode = static_cast<int32_t>(reader.U32());
        output.mipmaps = static_cast<int32_t>(reader.U32());
        reader.Bytes(&output.channels, sizeof(ChannelDescription));
        outputs.push_back(output);
    }
    return reader.ok;
}
} // namespace

void InjectFailure(Call call, uint32_t code, int times)
{
    std::lock_guard<std::mutex> lock(s_InjectionMutex);
    // Replaces whatever was pending for this call; counts do not add up.
    s_Injections[static_cast<int>(call)] = Injection{code, times};
}

void ClearInjectedFailures()
{
    std::lock_guard<std::mutex> lock(s_InjectionMutex);
    for (Injection& injection : s_Injections)
        injection = Injection();
}

int CallCount(Call call)
{
    std::lock_guard<std::mutex> lock(s_InjectionMutex);
    return s_CallCounts[static_cast<int>(call)];
}

void ResetCallCounts()
{
    std::lock_guard<std::mutex> lock(s_InjectionMutex);
    for (int& count : s_CallCounts)
        count = 0;
}

// ---------------------------------------------------------------------------
// Linker

struct LinkerContext
{
    uint32_t apiVersion = 0;
    uint32_t platform = 0;
    UIDCollisionCallback callback = nullptr;
    void* userData = nullptr;
};

// Collects what has been pushed and configured until LinkerHandleLink writes it out. It borrows
// the context, which must outlive the pushes because Claim reads the callback from it.
struct LinkerHandle
{
    LinkerContext* context = nullptr;
    // The UIDs taken so far by inputs, base outputs and output copies alike; they share one number
    // space.
    std::set<uint32_t> used;
    uint32_t instances = 0;
    std::vector<LinkedInput> inputs;
    std::vector<BaseOutput> bases;
    std::vector<ShuffledOutput> outputs;
    // UIDs chosen for the next link, either of output copies or of base outputs.
    std::set<uint32_t> selected;
    std::vector<uint8_t> binary;

    uint32_t FreeUID()
    {
        // One above the highest UID in use, so gaps are not filled: with 1, 2 and 7 taken the
        // answer is 8.
        uint32_t uid = used.empty() ? 1 : *used.rbegin() + 1;
        used.insert(uid);
        return uid;
    }
    // The UID an incoming one gets, reporting collisions.
    uint32_t Claim(int kind, uint32_t uid)
    {
        // The first user of a UID keeps it. If 5 comes again while 9 is the highest, the newcomer
        // becomes 10 and the callback gets (kind, 5, 10). A caller that addresses inputs or
        // outputs by package UID needs this report to learn the new number.
        if (used.insert(uid).second)
            return uid;
        const uint32_t fresh = FreeUID();
        if (context->callback != nullptr)
            context->callback(kind, uid, fresh, context->userData);
        return fresh;
    }
};

uint32_t LinkerContextInit(LinkerContext** context, uint32_t apiVersion, uint32_t platform)
{
    if (context == nullptr)
        return kErrorInvalidArgument;
    *context = nullptr;
    // The out pointer is already null here, so an injected failure cannot leave a stale handle
    // with the caller.
    if (uint32_t code = Enter(Call::kLinkerContextInit))
        return code;
    *context = new LinkerContext{apiVersion, platform, nullptr, nullptr};
    return kOk;
}

uint32_t LinkerContextSetCollisionCallback(LinkerContext* context, UIDCollisionCallback callback,
                                           void* userData)
{
    if (context == nullptr)
        return kErrorInvalidArgument;
    context->callback = callback;
    context->userData = userData;
    return kOk;
}

uint32_t LinkerContextRelease(LinkerContext* context)
{
    // Handles made from the context are not released with it. Deleting null does nothing.
    delete context;
    return kOk;
}

uint32_t LinkerHandleInit(LinkerHandle** handle, LinkerContext* context)
{
    if (handle == nullptr || context == nullptr)
        return kErrorInvalidArgument;
    *handle = nullptr;
    if (uint32_t code = Enter(Call::kLinkerHandleInit))
        return code;
    *handle = new LinkerHandle;
    (*handle)->context = context;
    return kOk;
}

uint32_t LinkerHandlePushAssemblyMemory(LinkerHandle* handle, const void* bytes, size_t size)
{
    if (handle == nullptr)
        return kErrorInvalidArgument;
    if (uint32_t code = Enter(Call::kPushAssemblyMemory))
        return code;
    std::vector<Graph> graphs;
    // The whole package is parsed before the handle changes, so a refused package adds no inputs,
    // outputs or instances.
    if (!ParsePackage(bytes, size, graphs))
        return kErrorBadPackage;
    for (const Graph& graph : graphs)
    {
        // Each graph gets its own instance number, and the numbering runs on across pushes: two
        // graphs in the first package take 0 and 1, and the next package starts at 2.
        const uint32_t instance = handle->instances++;
        for (size_t i = 0; i < graph.inputs.size(); ++i)
        {
            LinkedInput input;
            // Inputs claim their UIDs before the outputs of the same graph, so an output that
            // shares a number with an input is the one renumbered.
            input.uid = handle->Claim(1, graph.inputs[i].first);
            input.type = graph.inputs[i].second;
            input.name = graph.inputNames[i];
            input.instance = instance;
            handle->inputs.push_back(input);
        }
        for (uint32_t uid : graph.outputs)
            handle->bases.push_back(BaseOutput{handle->Claim(0, uid), uid, instance});
    }
    return kOk;
}

// Adds an output whose four channels each name a base output and one of its channels. The copy is
// not selected by this call; LinkerHandleLink leaves it out until it or its red source is
// selected.
uint32_t LinkerHandleCreateOutputCopy(LinkerHandle* handle, uint32_t* newUID, int32_t formatCode,
                                      int32_t mipmaps, int32_t kind, const ChannelDescription& channels)
{
    if (handle == nullptr || newUID == nullptr || kind != 2)
        return kErrorInvalidArgument;
    if (uint32_t code = Enter(Call::kShuffleOutput))
        return code;
    for (const ChannelEntry& entry : channels.channels)
    {
        // Only base outputs count as sources, by their linked UID, so a copy cannot be built from
        // another copy. HandleStart relies on this check when it looks the sources up.
        const bool known = std::any_of(handle->bases.begin(), handle->bases.end(),
                                       [&](const BaseOutput& base) { return base.uid == entry.sourceUID; });
        if (!known || entry.sourceChannel < 0 || entry.sourceChannel > 3)
            return kErrorUnknownUID;
    }
    ShuffledOutput output{handle->FreeUID(), formatCode, mipmaps, channels};
    handle->outputs.push_back(output);
    *newUID = output.uid;
    return kOk;
}

uint32_t LinkerHandleSetConstantInput(LinkerHandle* handle, uint32_t uid, const int32_t values[4])
{
    if (handle == nullptr)
        return kErrorInvalidArgument;
    if (uint32_t code = Enter(Call::kConstantInput))
        return code;
    for (LinkedInput& input : handle->inputs)
        if (input.uid == uid)
        {
            // Setting the same input again overwrites the values. The input stays in the list, but
            // HandleInit gives it no index for pushing.
            input.constant = 1;
            std::memcpy(input.constantValues, values, 16);
            return kOk;
        }
    return kErrorUnknownUID;
}

uint32_t LinkerHandleSelectOutputs(LinkerHandle* handle, int32_t mode, uint32_t uid)
{
    if (handle == nullptr)
        return kErrorInvalidArgument;
    if (uint32_t code = Enter(Call::kSelectOutputs))
        return code;
    if (mode == 2)
    {
        // uid is not looked at in this mode.
        handle->selected.clear();
        return kOk;
    }
    if (mode != 1)
        return kErrorInvalidArgument;
    // A base output may be selected as well as a copy; LinkerHandleLink then takes every copy
    // whose red channel comes from it.
    const bool known = std::any_of(handle->outputs.begin(), handle->outputs.end(),
                                   [&](const ShuffledOutput& output) { return output.uid == uid; }) ||
                       std::any_of(handle->bases.begin(), handle->bases.end(),
                                   [&](const BaseOutput& base) { return base.uid == uid; });
    if (!known)
        return kErrorUnknownUID;
    // A set, so selecting the same UID twice changes nothing.
    handle->selected.insert(uid);
    return kOk;
}

uint32_t LinkerHandleLink(LinkerHandle* handle, const uint8_t** bytes, size_t* size)
{
    if (handle == nullptr || bytes == nullptr || size == nullptr)
        return kErrorInvalidArgument;
    if (uint32_t code = Enter(Call::kLink))
        return code;
    // Constant inputs leave the binary's input list.
    std::vector<LinkedInput> inputs;
    // All inputs are copied, constants included with their flag and values; HandleInit uses the
    // flag to leave constants out of the indices callers see.
    for (const LinkedInput& input : handle->inputs)
        inputs.push_back(input);
    std::vector<ShuffledOutput> outputs;
    // With nothing selected no output is written. Base outputs are written regardless, because the
    // copies refer to them by UID.
    for (const ShuffledOutput& output : handle->outputs)
        if (handle->selected.count(output.uid) != 0 ||
            handle->selected.count(output.channels.channels[0].sourceUID) != 0)
            outputs.push_back(output);
    Writer writer;
    WriteBinary(writer, inputs, handle->bases, outputs);
    // The handle keeps the buffer, and a further link replaces it, so pointers from an earlier
    // link must not be used after that.
    handle->binary = std::move(writer.bytes);
    *bytes = handle->binary.data();
    *size = handle->binary.size();
    return kOk;
}

uint32_t LinkerHandleRelease(LinkerHandle* handle)
{
    delete handle;
    return kOk;
}

// ---------------------------------------------------------------------------
// Engine handle

struct Handle
{
    EngineContext* context = nullptr;
    std::vector<LinkedInput> inputs; // every input, constants included
    // Maps the index a caller uses to a slot in inputs. If the second of three inputs is constant
    // this holds {0, 2}, so caller index 1 means slot 2.
    std::vector<uint32_t> visible;   // indices (into inputs) of the non-constant inputs
    std::vector<BaseOutput> bases;
    std::vector<ShuffledOutput> outputs;
    // Runs parallel to inputs, with integers stored as floats. For a constant input Value reads
    // constantValues instead.
    std::vector<std::array<float, 4>> values; // per input
    // UIDs waiting for the next HandleStart, without duplicates and in push order.
    std::vector<uint32_t> pushed;
    uint64_t budget = 0;

    // The value of the instance's input of that name (constants included).
    bool Value(uint32_t instance, const char* name, float out[4]) const
    {
        // The first match wins. Without a match out keeps its contents, which lets HandleStart
        // fill in defaults beforehand.
        for (size_t i = 0; i < inputs.size(); ++i)
            if (inputs[i].instance == instance && inputs[i].name == name)
            {
                for (int c = 0; c < 4; ++c)
                    out[c] = inputs[i].constant != 0 ? static_cast<float>(inputs[i].constantValues[c])
                                                     : values[i][c];
                return true;
            }
        return false;
    }
};

namespace
{
// The value of one source channel at a texel, reduced modulo 256: x 250 with seed 10 gives 260,
// stored as 4. For blue, time 1.5 and seed 3 give 15 + 3 = 18.
uint8_t Pattern(int channel, int x, int y, uint32_t packageUID, int seed, float time)
{
    switch (channel)
    {
    case 0:
        return static_cast<uint8_t>(x + seed);
    case 1:
        return static_cast<uint8_t>(y + static_cast<int>(packageUID));
    case 2:
        return static_cast<uint8_t>(static_cast<int>(time * 10.0f) + seed);
    default:
        return 255;
    }
}

// Number of levels down to 1x1, set by the longer side: both 16x16 and 16x4 give 5 (16, 8, 4, 2,
// 1).
int FullChain(int width, int height)
{
    int count = 1;
    for (int size = std::max(width, height); size > 1; size >>= 1)
        ++count;
    return count;
}
} // namespace

uint32_t HandleInit(Handle** handle, EngineContext* context, const uint8_t* binary, size_t size)
{
    if (handle == nullptr || context == nullptr)
        return kErrorInvalidArgument;
    *handle = nullptr;
    if (uint32_t code = Enter(Call::kHandleInit))
        return code;
    auto* created = new Handle;
    if (!ReadBinary(binary, size, created->inputs, created->bases, created->outputs))
    {
        delete created;
        return kErrorBadPackage;
    }
    created->context = context;
    created->values.assign(created->inputs.size(), std::array<float, 4>{0, 0, 0, 0});
    for (size_t i = 0; i < created->inputs.size(); ++i)
    {
        if (created->inputs[i].constant == 0)
            created->visible.push_back(static_cast<uint32_t>(i));
        // The size is held as powers of two, so an input that is never pushed yields 16x16 pixels.
        if (created->inputs[i].name == "$outputsize")
            created->values[i] = {4, 4, 0, 0};
    }
    *handle = created;
    return kOk;
}

uint32_t HandleGetInputDesc(Handle* handle, uint32_t index, InputDescription* description)
{
    if (handle == nullptr || description == nullptr)
        return kErrorInvalidArgument;
    if (uint32_t code = Enter(Call::kInputDesc))
        return code;
    // index counts non-constant inputs only, in link order. Callers can enumerate them by going up
    // from 0 until kErrorIndexOutOfRange.
    if (index >= handle->visible.size())
        return kErrorIndexOutOfRange;
    const LinkedInput& input = handle->inputs[handle->visible[index]];
    *description = InputDescription{input.uid, input.type, input.name};
    return kOk;
}

uint32_t HandleGetOutputCount(Handle* handle, uint32_t* count)
{
    if (handle == nullptr || count == nullptr)
        return kErrorInvalidArgument;
    *count = static_cast<uint32_t>(handle->outputs.size());
    return kOk;
}

uint32_t HandlePushInput(Handle* handle, uint32_t flags, uint32_t index, int32_t type, const void* value)
{
    if (handle == nullptr)
        return kErrorInvalidArgument;
    if (uint32_t code = Enter(Call::kPushInput))
        return code;
    if (index >= handle->visible.size())
        return kErrorIndexOutOfRange;
    const uint32_t slot = handle->visible[index];
    // The type must equal the linked one exactly; no conversion is offered, not even from one
    // float to four.
    if (handle->inputs[slot].type != type)
        return kErrorInvalidArgument;
    // Hints and images succeed without a value being stored, and value may be null for them.
    if ((flags & 0x800) != 0 || type == kImage)
        return kOk;
    if (value == nullptr)
        return kErrorInvalidArgument;
    std::array<float, 4>& stored = handle->values[slot];
    // Sixteen bytes are copied whatever the type's width, so value must point at four readable
    // components even for kFloat1. A stored value stays in force for later starts until it is
    // pushed again.
    if (type >= kFloat1 && type <= kFloat4)
        std::memcpy(stored.data(), value, 16);
    else
    {
        int32_t ints[4];
        std::memcpy(ints, value, 16);
        for (int c = 0; c < 4; ++c)
            stored[c] = static_cast<float>(ints[c]);
    }
    return kOk;
}

uint32_t HandlePushOutputs(Handle* handle, uint32_t flags, const uint32_t* uids, size_t count, size_t)
{
    if (handle == nullptr || (uids == nullptr && count != 0) || (flags & 2) == 0)
        return kErrorInvalidArgument;
    if (uint32_t code = Enter(Call::kPushOutputs))
        return code;
    // All UIDs are checked before any is queued, so an unknown one leaves the queue as it was.
    for (size_t i = 0; i < count; ++i)
    {
        const bool known = std::any_of(handle->outputs.begin(), handle->outputs.end(),
                                       [&](const ShuffledOutput& output) { return output.uid == uids[i]; });
        if (!known)
            return kErrorUnknownUID;
    }
    // A hint gets the same checks but queues nothing. A UID already waiting is not queued twice,
    // so one start delivers it once.
    if ((flags & 0x800) == 0)
        for (size_t i = 0; i < count; ++i)
            if (std::find(handle->pushed.begin(), handle->pushed.end(), uids[i]) == handle->pushed.end())
                handle->pushed.push_back(uids[i]);
    return kOk;
}

// Computes the queued outputs in push order and runs the output callback before returning. An
// injected failure returns before the queue is taken, so the same outputs are still waiting for a
// retry.
uint32_t HandleStart(Handle* handle, int32_t mode)
{
    if (handle == nullptr || mode != 0)
        return kErrorInvalidArgument;
    if (uint32_t code = Enter(Call::kStart))
        return code;
    uint32_t result = kOk;
    std::vector<uint32_t> pushed;
    // Emptying the queue first means that an output pushed from inside the callback waits for the
    // next start and does not disturb this loop.
    pushed.swap(handle->pushed);
    for (uint32_t uid : pushed)
    {
        // The UID is known to exist: HandlePushOutputs checked it, and the outputs do not change
        // after HandleInit.
        const auto output = std::find_if(handle->outputs.begin(), handle->outputs.end(),
                                         [&](const ShuffledOutput& o) { return o.uid == uid; });
        if (output->formatCode != 0)
        {
            // The error is remembered while the remaining outputs are still computed, so a start
            // that returns it may have delivered others.
            result = kErrorCompressedOutput;
            continue;
        }
        // Every channel of one output comes from sources of one instance:
        // the instance of the red source sets size, seed and time.
        const auto base = std::find_if(handle->bases.begin(), handle->bases.end(),
                                       [&](const BaseOutput& b)
                                       { return b.uid == output->channels.channels[0].sourceUID; });
        // Defaults for an instance that lacks these inputs; Value overwrites an array only when it
        // finds the name.
        float size[4] = {4, 4, 0, 0}, seed[4] = {0, 0, 0, 0}, time[4] = {0, 0, 0, 0};
        handle->Value(base->instance, "$outputsize", size);
        handle->Value(base->instance, "$randomseed", seed);
        handle->Value(base->instance, "$time", time);
        // The exponent is held to 0..12, so a side ranges from 1 to 4096 pixels: 4 gives 16, and
        // 20 gives 4096.
        const int width = 1 << std::clamp(static_cast<int>(size[0]), 0, 12);
        const int height = 1 << std::clamp(static_cast<int>(size[1]), 0, 12);
        // A mipmaps value of 0 asks for the full chain; a larger request than the chain has is cut
        // to its length.
        const int mips = output->mipmaps == 0 ? FullChain(width, height)
                                              : std::min(output->mipmaps, FullChain(width, height));
        size_t bytes = 0;
        // The levels lie one after another in a single block, four bytes per texel. A full 16x16
        // chain has 256 + 64 + 16 + 4 + 1 = 341 texels, or 1364 bytes. A side that would shrink to
        // 0 stays at 1.
        for (int level = 0; level < mips; ++level)
            bytes += static_cast<size_t>(std::max(1, width >> level)) * std::max(1, height >> level) * 4;
        // The block is not freed here; it goes to the output callback with the OutputData.
        auto* pixels = static_cast<uint8_t*>(handle->context->allocate(bytes, 16));
        if (pixels == nullptr)
            continue;
        uint8_t* p = pixels;
        for (int level = 0; level < mips; ++level)
        {
            // Each level is computed from its own x and y, not by scaling down the level above, so
            // the patterns restart at every level.
            const int w = std::max(1, width >> level), h = std::max(1, height >> level);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x, p += 4)
                    for (int c = 0; c < 4; ++c)
                    {
                        const ChannelEntry& entry = output->channels.channels[c];
                        const auto source =
                            std::find_if(handle->bases.begin(), handle->bases.end(),
                                         [&](const BaseOutput& b) { return b.uid == entry.sourceUID; });
                        // Each channel takes the UID of its own source, while seed and time come
                        // from the red channel's instance.
                        const float v = Pattern(entry.sourceChannel, x, y, source->packageUID,
                                                static_cast<int>(seed[0]), time[0]) /
                                        255.0f;
                        float out = v;
                        if (output->channels.levelsUsed == 1)
                            out = entry.black + (entry.white - entry.black) * v;
                        p[c] = static_cast<uint8_t>(std::lround(std::clamp(out, 0.0f, 1.0f) * 255.0f));
                    }
        }
        OutputData data{pixels,
                        static_cast<uint16_t>(width),
                        static_cast<uint16_t>(height),
                        {static_cast<uint8_t>(output->formatCode), 0},
                        static_cast<uint8_t>(output->mipmaps)};
        handle->context->output(uid, data, handle->context->userData);
    }
    return result;
}

uint32_t HandleFlush(Handle* handle)
{
    if (handle == nullptr)
        return kErrorInvalidArgument;
    // Drops the waiting outputs without computing them; pushed input values stay.
    handle->pushed.clear();
    return kOk;
}

uint32_t HandleSetBudget(Handle* handle, const uint8_t record[112], int32_t)
{
    if (handle == nullptr || record == nullptr)
        return kErrorInvalidArgument;
    if (uint32_t code = Enter(Call::kSetBudget))
        return code;
    // The budget is the eight bytes at offset 72 of the record, copied with memcpy because the
    // record need not be aligned. It is kept for HandleGetMemoryBudget and does not limit
    // HandleStart.
    std::memcpy(&handle->budget, record + 72, 8);
    return kOk;
}

uint64_t HandleGetMemoryBudget(Handle* handle)
{
    return handle != nullptr ? handle->budget : 0;
}

uint32_t HandleRelease(Handle* handle)
{
    delete handle;
    return kOk;
}
} // namespace texkit
