#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Textures/Image/Image.h"

class Texture2D;

// Decodes PNG (first byte 0x89, into ARGB32) or JPEG (first byte 0xFF, into
// RGB24) bytes into level 0 of the texture, rows bottom-up. Data that is
// neither, or fails to decode, leaves the 8 x 8 RGB24 question-mark image and
// still succeeds. False when the texture cannot take the image, or when it
// ends up in a DXT format (compress asked for on a device with DXT support:
// there is no compressor). markNonReadable drops the CPU copy's readability.
bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress,
                          bool markNonReadable);
// LoadImageIntoTexture, then the upload (mip levels rebuilt unless DXT).
bool LoadImage(Texture2D& texture, const uint8_t* data, size_t size, bool compress, bool markNonReadable);

// PNG of an image: RGBA when its format has alpha, else RGB; other formats
// are converted first. False with an empty buffer when nothing was written.
bool EncodeImagePNG(const ImageReference& image, dynamic_array<uint8_t>& out);
// JPEG of an image (converted to RGB24 first) at a quality of 0 to 100.
bool EncodeImageJPG(const ImageReference& image, dynamic_array<uint8_t>& out, int quality);
// EncodeImagePNG written as the whole file at path.
bool WriteImagePNGToFile(const ImageReference& image, const char* path);

// The 8 x 8 RGB24 fallback image, bottom row first.
constexpr int kFallbackImageSize = 8;
extern const uint8_t kFallbackImage[kFallbackImageSize * kFallbackImageSize * 3];
