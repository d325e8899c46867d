// The image blit for half and float formats: conversion between any two
// formats through RGBAFloat and ARGB32, and bilinear scaling of 16-byte float
// images.
#include "Runtime/Textures/Image/Image.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Textures/Conversion/PixelConversion.h"

namespace
{
bool IsHalfOrFloat(TextureFormat format)
{
    return IsHalfFormat(format) || IsFloatFormat(format);
}

void ARGB32ToRGBAFloatRow(const RowJob& job)
{
    const uint8_t* src = static_cast<const uint8_t*>(job.source);
    float* dst = static_cast<float*>(job.destination);
    for (int i = 0; i < job.pixelCount; ++i)
    {
        dst[i * 4 + 0] = src[i * 4 + 1] / 255.0f;
        dst[i * 4 + 1] = src[i * 4 + 2] / 255.0f;
        dst[i * 4 + 2] = src[i * 4 + 3] / 255.0f;
        dst[i * 4 + 3] = src[i * 4 + 0] / 255.0f;
    }
}

uint8_t FloatToByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return static_cast<uint8_t>(static_cast<int>(v * 255.0f + 0.5f));
}

void RGBAFloatToARGB32Row(const RowJob& job)
{
    const float* src = static_cast<const float*>(job.source);
    uint8_t* dst = static_cast<uint8_t*>(job.destination);
    for (int i = 0; i < job.pixelCount; ++i)
    {
        dst[i * 4 + 0] = FloatToByte(src[i * 4 + 3]);
        dst[i * 4 + 1] = FloatToByte(src[i * 4 + 0]);
        dst[i * 4 + 2] = FloatToByte(src[i * 4 + 1]);
        dst[i * 4 + 3] = FloatToByte(src[i * 4 + 2]);
    }
}

// A chain of up to four row steps with two scratch rows between them.
class FloatRowPipeline
{
public:
    FloatRowPipeline(TextureFormat source, TextureFormat destination, int maxPixels)
    {
        if (source == destination)
        {
            m_CopyBytes = GetBytesFromTextureFormat(source);
            m_Valid = m_CopyBytes > 0;
            return;
        }
        const bool sourceFloat = IsHalfOrFloat(source), destinationFloat = IsHalfOrFloat(destination);
        if (sourceFloat && destinationFloat)
        {
            AddFunction(GetFloatFormatConverter(source, destination));
        }
        else if (!sourceFloat && destinationFloat)
        {
            if (source != kTexFormatARGB32)
                AddConverter(source, kTexFormatARGB32);
            AddFunction(&ARGB32ToRGBAFloatRow);
            if (destination != kTexFormatRGBAFloat)
                AddFunction(GetFloatFormatConverter(kTexFormatRGBAFloat, destination));
        }
        else if (sourceFloat && !destinationFloat)
        {
            if (source != kTexFormatRGBAFloat)
                AddFunction(GetFloatFormatConverter(source, kTexFormatRGBAFloat));
            AddFunction(&RGBAFloatToARGB32Row);
            if (destination != kTexFormatARGB32)
                AddConverter(kTexFormatARGB32, destination);
        }
        else
        {
            AddConverter(source, destination);
        }
        if (m_StepCount > 1)
        {
            const size_t rowBytes = static_cast<size_t>(maxPixels + 1) * 16;
            m_Scratch = static_cast<uint8_t*>(ORVEX_MALLOC(kMemNewDelete, rowBytes * 2));
            m_ScratchRowBytes = rowBytes;
        }
    }
    ~FloatRowPipeline() { ORVEX_FREE(kMemNewDelete, m_Scratch); }

    bool IsValid() const { return m_Valid; }

    void Convert(void* destination, const void* source, int pixels)
    {
        if (m_CopyBytes > 0)
        {
            std::memmove(destination, source, static_cast<size_t>(pixels) * m_CopyBytes);
            return;
        }
        const void* in = source;
        for (int i = 0; i < m_StepCount; ++i)
        {
            void* out = i == m_StepCount - 1 ? destination : m_Scratch + (i & 1) * m_ScratchRowBytes;
            RowJob job;
            job.source = in;
            job.destination = out;
            job.pixelCount = pixels;
            if (m_Steps[i].function)
                m_Steps[i].function(job);
            else
                m_Steps[i].converter.Convert(job);
            in = out;
        }
    }

private:
    struct Step
    {
        RowFunction function = nullptr;
        RowConverter converter;
    };

    void AddFunction(RowFunction function)
    {
        if (function == nullptr)
            m_Valid = false;
        m_Steps[m_StepCount++].function = function;
    }
    void AddConverter(TextureFormat source, TextureFormat destination)
    {
        Step& step = m_Steps[m_StepCount++];
        step.converter = MakeRowConverter(source, destination);
        if (!step.converter.IsValid())
            m_Valid = false;
    }

    Step m_Steps[4];
    int m_StepCount = 0;
    bool m_Valid = true;
    int m_CopyBytes = 0;
    uint8_t* m_Scratch = nullptr;
    size_t m_ScratchRowBytes = 0;
};

void ConvertFloatRows(const ImageReference& source, const ImageReference& destination)
{
    const int width = std::min(source.GetWidth(), destination.GetWidth());
    FloatRowPipeline pipeline(source.GetFormat(), destination.GetFormat(), width);
    if (!pipeline.IsValid())
        return;
    const int rows = std::min(source.GetHeight(), destination.GetHeight());
    for (int y = 0; y < rows; ++y)
        pipeline.Convert(destination.GetRowPtr(y), source.GetRowPtr(y), width);
}

bool IsFourFloatFormat(TextureFormat format)
{
    return format == kTexFormatRGBAFloat || format == kTexFormatARGBFloat;
}

uint32_t Step(int sourceSize, int destinationSize, uint32_t& start)
{
    const uint64_t s = static_cast<uint64_t>(sourceSize) << 16;
    if (destinationSize < sourceSize)
    {
        uint32_t step = static_cast<uint32_t>(s / destinationSize);
        start = (step >> 1) - 0x8000;
        return step;
    }
    start = 0;
    return static_cast<uint32_t>((s - 0x10000) / static_cast<uint64_t>(std::max(destinationSize - 1, 1)));
}

// Bilinear scaling between two images of the same four-float format.
void ScaleFourFloat(const ImageReference& source, const ImageReference& destination)
{
    const int sw = source.GetWidth(), sh = source.GetHeight();
    uint32_t xStart, yStart;
    const uint32_t xStep = Step(sw, destination.GetWidth(), xStart);
    const uint32_t yStep = Step(sh, destination.GetHeight(), yStart);
    uint32_t y = yStart;
    for (int dy = 0; dy < destination.GetHeight(); ++dy, y += yStep)
    {
        const int upper = std::min(static_cast<int>(y >> 16), sh - 1);
        const int lower = std::min(upper + 1, sh - 1);
        const float fy = static_cast<float>(y & 0xFFFF) / 65536.0f;
        const float* top = reinterpret_cast<const float*>(source.GetRowPtr(upper));
        const float* bottom = reinterpret_cast<const float*>(source.GetRowPtr(lower));
        float* out = reinterpret_cast<float*>(destination.GetRowPtr(dy));
        uint32_t x = xStart;
        for (int dx = 0; dx < destination.GetWidth(); ++dx, x += xStep)
        {
            const int c = std::min(static_cast<int>(x >> 16), sw - 1);
            const int n = std::min(c + 1, sw - 1);
            const float fx = static_cast<float>(x & 0xFFFF) / 65536.0f;
            for (int k = 0; k < 4; ++k)
            {
                const float t = top[c * 4 + k] * (1.0f - fx) + top[n * 4 + k] * fx;
                const float b = bottom[c * 4 + k] * (1.0f - fx) + bottom[n * 4 + k] * fx;
                out[dx * 4 + k] = t * (1.0f - fy) + b * fy;
            }
        }
    }
}
} // namespace

void BlitFloatImage(const ImageReference& source, const ImageReference& destination, ImageBlitMode mode)
{
    if (!source.IsValid() || !destination.IsValid())
        return;
    const bool sizesDiffer =
        source.GetWidth() != destination.GetWidth() || source.GetHeight() != destination.GetHeight();
    if (!sizesDiffer || mode == kImageBlitCopy)
    {
        ConvertFloatRows(source, destination);
        return;
    }
    const TextureFormat sf = source.GetFormat(), df = destination.GetFormat();
    const bool sourceFloat = IsHalfOrFloat(sf), destinationFloat = IsHalfOrFloat(df);
    if (sourceFloat && destinationFloat && sf != df)
    {
        ErrorString("Bilinear floating-point blitter is not supported for different pixel formats");
        return;
    }
    const TextureFormat floatFormat = sourceFloat ? sf : df;
    if (!IsFourFloatFormat(floatFormat))
    {
        ErrorString("Bilinear floating-point blitter is only supported for RGBA float formats");
        return;
    }
    if (sourceFloat && destinationFloat)
    {
        ScaleFourFloat(source, destination);
    }
    else if (destinationFloat)
    {
        PixelImage temporary(source.GetWidth(), source.GetHeight(), floatFormat);
        ConvertFloatRows(source, temporary);
        ScaleFourFloat(temporary, destination);
    }
    else
    {
        PixelImage temporary(destination.GetWidth(), destination.GetHeight(), floatFormat);
        ScaleFourFloat(source, temporary);
        ConvertFloatRows(temporary, destination);
    }
}
