#pragma once

#include "Runtime/Textures/Conversion/PixelConversion.h"
#include "Runtime/Textures/Image/Image.h"

// The image blit when a half or float pixel format is involved: conversion
// between the half and float formats and the 8-bit formats, and bilinear
// scaling between images of one four-channel float format. The image blitter
// (BlitImage) hands such blits here. Messages go to the log sink as errors;
// after a message nothing is written.

// mode ImageBlitMode::Point and ImageBlitMode::Bilinear scale when the sizes differ;
// any other mode copies the overlapping top-left rectangle.
void BlitFloatImage(const ImageReference& source, const ImageReference& destination, ImageBlitMode mode);

// Same size; the destination is a half or float format.
void ConvertImageToFloatFormat(const ImageReference& source, const ImageReference& destination);
// Same size; the source is a half or float format.
void ConvertImageFromFloatFormat(const ImageReference& source, const ImageReference& destination);
// Both images of one float format of 16 bytes per pixel.
void BilinearBlitFloat(const ImageReference& source, const ImageReference& destination);
// Converts min(heights) rows of min(widths) pixels with the converter.
void ConvertImageRows(const ImageReference& source, const ImageReference& destination, RowFunction converter);

// The row converters between ARGB32 (bytes A, R, G, B) and the half and float
// formats; null for any other format.
RowFunction GetRowConverterFromARGB32(TextureFormat destination);
RowFunction GetRowConverterToARGB32(TextureFormat source);

// The half nearest to the value (ties away from zero), through the
// float-to-half tables; infinities and NaNs stay what they are.
uint16_t FloatToHalfRounded(float value);
