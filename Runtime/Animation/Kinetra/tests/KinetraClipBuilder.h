/*
 * Turns a few chained calls into a muscle clip that lives in an allocator. The setters of
 * ClipBuilder only keep plain values and vectors, so they can come in any order and nothing is
 * allocated until Build. StepFrames makes simple key frames, Streamed flattens them through
 * EncodeStreamedFrames, and StreamWords puts words in the same place without encoding. Build then
 * copies what was kept into newly allocated objects and leaves the builder unchanged, so a second
 * Build yields a separate clip.
 */
#pragma once

// In-memory muscle clips for tests: a key-frame stream of frames (time, K,
// then K keys of curve index and c0..c3), dense and constant stores, the
// human index array, the binding constant and the start, stop and reference
// values, all carved from one allocator (a chained allocator keeps the clip
// until it is released).

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

#include "Runtime/Animation/Kinetra/Clip/ClipMuscle.h"
#include "Runtime/Animation/Kinetra/tests/KinetraBuilders.h"

namespace kinetra_testing
{
// One key of one curve. StepFrames leaves c0 to c2 at zero and puts the held value in c3.
struct StreamedKey
{
    int32_t curve;
    float c0, c1, c2, c3;
};

struct StreamedFrame
{
    float time;
    std::vector<StreamedKey> keys;
};

// The stream's 32-bit words: per frame its time, its key count and its keys.
inline std::vector<uint32_t> EncodeStreamedFrames(const std::vector<StreamedFrame>& frames)
{
    // A frame takes 2 words plus 5 per key: with two keys that is 2 + 2 * 5 = 12 words, and with
    // no keys just the time and a zero count.
    std::vector<uint32_t> words;
    auto push = [&words](const void* value)
    {
        uint32_t word;
        // Copies the bit pattern, since a cast would turn the float 1.5 into the integer 1.
        // Everything pushed must be 4 bytes wide.
        std::memcpy(&word, value, 4);
        words.push_back(word);
    };
    for (const StreamedFrame& frame : frames)
    {
        push(&frame.time);
        const uint32_t count = static_cast<uint32_t>(frame.keys.size());
        push(&count);
        for (const StreamedKey& key : frame.keys)
        {
            push(&key.curve);
            push(&key.c0);
            push(&key.c1);
            push(&key.c2);
            push(&key.c3);
        }
    }
    return words;
}

// One key per curve and frame holding the value (a step curve): frames at
// the given times, then a closing frame at endTime.
inline std::vector<StreamedFrame> StepFrames(const std::vector<float>& times,
                                             const std::vector<std::vector<float>>& values, float endTime)
{
    std::vector<StreamedFrame> frames;
    // values needs a row for each time, and a row's position gives the curve index. Times {0, 1}
    // with rows {2, 3} and {4, 5} give two frames of two keys, then the closing frame.
    for (size_t f = 0; f < times.size(); ++f)
    {
        StreamedFrame frame{times[f], {}};
        for (size_t c = 0; c < values[f].size(); ++c)
            frame.keys.push_back(StreamedKey{static_cast<int32_t>(c), 0, 0, 0, values[f][c]});
        frames.push_back(std::move(frame));
    }
    // The closing frame holds a single all-zero key for curve 0, however many curves there are.
    frames.push_back(StreamedFrame{endTime, {StreamedKey{0, 0, 0, 0, 0}}});
    return frames;
}

class ClipBuilder
{
public:
    ClipBuilder& Streamed(uint32_t curveCount, const std::vector<StreamedFrame>& frames)
    {
        // The count is taken as given, not worked out from the keys, so the caller keeps the two
        // in step.
        m_StreamedCount = curveCount;
        m_Stream = EncodeStreamedFrames(frames);
        return *this;
    }
    // Raw words, for streams a test damages on purpose.
    ClipBuilder& StreamWords(uint32_t curveCount, std::vector<uint32_t> words)
    {
        m_StreamedCount = curveCount;
        m_Stream = std::move(words);
        return *this;
    }
    // Frame-major samples: curve c of frame f at f * curveCount + c.
    ClipBuilder& Dense(uint32_t curveCount, int32_t frameCount, float sampleRate, float beginTime,
                       std::vector<float> samples)
    {
        // With 3 curves, curve 1 of frame 2 is sample 2 * 3 + 1 = 7, so samples should hold
        // frameCount * curveCount values.
        m_DenseCount = curveCount;
        m_FrameCount = frameCount;
        m_SampleRate = sampleRate;
        m_BeginTime = beginTime;
        m_Samples = std::move(samples);
        return *this;
    }
    ClipBuilder& Constants(std::vector<float> values)
    {
        m_Constants = std::move(values);
        return *this;
    }
    // m_IndexArray[row] = curve.
    ClipBuilder& Index(uint32_t row, int32_t curve)
    {
        // Adds to earlier calls, where the other setters replace what they set before.
        m_Index.emplace_back(row, curve);
        return *this;
    }
    ClipBuilder& Binding(std::initializer_list<ValueSpec> specs)
    {
        m_Binding.assign(specs.begin(), specs.end());
        return *this;
    }
    ClipBuilder& Deltas(std::vector<kinetra::ValueDelta> deltas)
    {
        m_Deltas = std::move(deltas);
        return *this;
    }
    ClipBuilder& ReferencePose(std::vector<float> values)
    {
        m_Reference = std::move(values);
        return *this;
    }
    ClipBuilder& Times(float start, float stop)
    {
        // Independent of the frame times: an endTime given to StepFrames does not move the stop
        // time.
        m_Start = start;
        m_Stop = stop;
        return *this;
    }

    kinetra::ClipMuscleConstant* Build(kinetra::memory::Allocator& allocator) const
    {
        using namespace kinetra;
        ClipMuscleConstant* muscle =
            new (allocator.Allocate(sizeof(ClipMuscleConstant), alignof(ClipMuscleConstant)))
                ClipMuscleConstant();
        muscle->m_StartTime = m_Start;
        muscle->m_StopTime = m_Stop;
        Clip* clip = new (allocator.Allocate(sizeof(Clip), alignof(Clip))) Clip();
        muscle->m_Clip.Set(clip);
        clip->m_StreamedClip.curveCount = m_StreamedCount;
        Fill(clip->m_StreamedClip.data, clip->m_StreamedClip.dataSize, m_Stream, allocator);
        clip->m_DenseClip.m_CurveCount = m_DenseCount;
        clip->m_DenseClip.m_FrameCount = m_FrameCount;
        clip->m_DenseClip.m_SampleRate = m_SampleRate;
        clip->m_DenseClip.m_BeginTime = m_BeginTime;
        Fill(clip->m_DenseClip.m_SampleArray, clip->m_DenseClip.m_SampleArraySize, m_Samples, allocator);
        Fill(clip->m_ConstantClip.data, clip->m_ConstantClip.dataSize, m_Constants, allocator);
        // Made even when no specs were given, in which case it has zero entries.
        ValueArrayConstant* binding = BuildValueConstant(m_Binding, allocator);
        clip->m_Binding.Set(binding);
        // Applied in call order, so the last curve given for a row wins. Rows must lie within
        // m_IndexArray.
        for (const auto& [row, curve] : m_Index)
            muscle->m_IndexArray[row] = curve;
        Fill(muscle->m_ValueArrayDelta, muscle->m_ValueArrayDeltaCount, m_Deltas, allocator);
        Fill(muscle->m_ValueArrayReferencePose, muscle->m_ValueArrayReferencePoseCount, m_Reference,
             allocator);
        return muscle;
    }

private:
    // Sets pointer and count together, so that they agree: an empty vector gives null and 0
    // without an allocation.
    template <class T>
    static void Fill(kinetra::OffsetPtr<T>& data, uint32_t& count, const std::vector<T>& values,
                     kinetra::memory::Allocator& allocator)
    {
        count = static_cast<uint32_t>(values.size());
        if (values.empty())
        {
            data.Set(nullptr);
            return;
        }
        T* storage = kinetra::memory::AllocateArray<T>(allocator, values.size(),
                                                       kinetra::BlobElementTraits<T>::kAlignment);
        // Copy-constructs each element in place, so the clip does not depend on the builder's
        // vectors.
        for (size_t i = 0; i < values.size(); ++i)
            new (&storage[i]) T(values[i]);
        data.Set(storage);
    }

    uint32_t m_StreamedCount = 0;
    std::vector<uint32_t> m_Stream;
    uint32_t m_DenseCount = 0;
    int32_t m_FrameCount = 0;
    float m_SampleRate = 0;
    float m_BeginTime = 0;
    std::vector<float> m_Samples;
    std::vector<float> m_Constants;
    std::vector<std::pair<uint32_t, int32_t>> m_Index;
    std::vector<ValueSpec> m_Binding;
    std::vector<kinetra::ValueDelta> m_Deltas;
    std::vector<float> m_Reference;
    float m_Start = 0;
    float m_Stop = 1;
};
} // namespace kinetra_testing
