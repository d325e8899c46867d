#include "Runtime/Files/DownloadCache/SHA1.h"

#include <openssl/sha.h>

void ComputeSHA1(const void* bytes, size_t length, uint8_t digest[20])
{
    static const uint8_t kEmpty = 0;
    SHA1(bytes != nullptr ? static_cast<const unsigned char*>(bytes) : &kEmpty, length, digest);
}

std::string ComputeSHA1Hex(const void* bytes, size_t length)
{
    static const char kHex[] = "0123456789abcdef";
    uint8_t digest[20];
    ComputeSHA1(bytes, length, digest);
    std::string text(40, '0');
    for (int i = 0; i < 20; ++i)
    {
        text[i * 2] = kHex[digest[i] >> 4];
        text[i * 2 + 1] = kHex[digest[i] & 15];
    }
    return text;
}
