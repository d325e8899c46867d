#pragma once

// Test helpers: an object's native stream form as bytes, and reading such
// bytes back into an object, through its own transfer functions.

#include <cstddef>
#include <cstdint>
#include <vector>

class Object;

std::vector<uint8_t> WriteObjectTransfer(Object& object);
// The number of bytes the read consumed.
size_t ReadObjectTransfer(Object& object, const std::vector<uint8_t>& bytes);
// The same for bytes in the other byte order (SwapObjectBytes made them).
size_t ReadObjectTransferSwapped(Object& object, const std::vector<uint8_t>& bytes);
