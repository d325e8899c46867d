#pragma once

// Test helpers: an object's native stream form as bytes, and reading such
// bytes back into an object, through its own transfer functions.

#include <cstddef>
#include <cstdint>
#include <vector>

class Object;
class TypeTree;

std::vector<uint8_t> WriteObjectTransfer(Object& object);
// The number of bytes the read consumed.
size_t ReadObjectTransfer(Object& object, const std::vector<uint8_t>& bytes);
// The same for bytes in the other byte order (SwapObjectBytes made them).
size_t ReadObjectTransferSwapped(Object& object, const std::vector<uint8_t>& bytes);
// The same through a converting read against the stored type tree, in this
// byte order or the other one, as a file whose tree differs is read.
size_t ReadObjectTransferConverting(Object& object, const TypeTree& stored, const std::vector<uint8_t>& bytes,
                                    bool otherByteOrder);
