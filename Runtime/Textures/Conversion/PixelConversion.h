#pragma once

#include <cstdint>

#include "Runtime/Textures/Formats/TextureFormat.h"

// The argument record of every row function. Positions are 16.16 fixed point.
struct RowJob
{
    void* destination = nullptr;
    const void* source = nullptr;
    // Scalers only: the lower source row (bilinear) next to the upper one.
    const void* source2 = nullptr;
    int pixelCount = 0;
    uint32_t xStart = 0;
    uint32_t xStep = 0;
    uint32_t yFraction = 0;
    // Scalers only: the source row's width in pixels. The right neighbour of
    // the last column is the column itself; 0 leaves the neighbour unclamped.
    int sourceWidth = 0;
};

typedef void (*RowFunction)(const RowJob& job);

enum RowFunctionMode
{
    kRowConvert = 0,
    kRowPointScale = 1,
    kRowBilinearScale = 2,
};

// Row converters between the float and half formats; null when a format is
// not one of them or both are the same.
RowFunction GetFloatFormatConverter(TextureFormat source, TextureFormat destination);
// Mode 0: the direct converter between two formats of the 8-bit family; mode 1:
// the point scaler for the source's pixel size; mode 2: the source's bilinear
// scaler. Null where none exists.
RowFunction GetRowFunction(TextureFormat source, TextureFormat destination, int mode);

// Converts a row from one format to another, directly or through ARGB32.
// Owns its scratch row (NewDelete); one converter is used by one thread.
class RowConverter
{
public:
    RowConverter() = default;
    RowConverter(RowConverter&& other) noexcept;
    RowConverter& operator=(RowConverter&& other) noexcept;
    RowConverter(const RowConverter&) = delete;
    RowConverter& operator=(const RowConverter&) = delete;
    ~RowConverter();

    // A converter with a missing leg converts nothing.
    bool IsValid() const { return m_First != nullptr && (!m_TwoStage || m_Second != nullptr); }
    bool IsTwoStage() const { return m_TwoStage; }
    void Convert(const RowJob& job);

private:
    friend RowConverter MakeRowConverter(TextureFormat source, TextureFormat destination);

    bool m_TwoStage = false;
    RowFunction m_First = nullptr;
    RowFunction m_Second = nullptr;
    uint8_t* m_Scratch = nullptr;
    int m_ScratchCapacity = 0;
    int m_ScratchBytesPerPixel = 4;
};

RowConverter MakeRowConverter(TextureFormat source, TextureFormat destination);

// The luminance of an 8-bit colour: trunc(R 0.299) + trunc(G 0.587) + trunc(B 0.114).
uint8_t LuminanceFromRGB(uint8_t r, uint8_t g, uint8_t b);
