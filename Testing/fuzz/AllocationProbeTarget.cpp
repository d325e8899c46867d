// A fuzz entry point for the replay main's own tests: the input is a number
// of megabytes, allocated in one block, written and given back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Where the block is kept while it lives: the allocation cannot be left out.
uint8_t* volatile gBlock = nullptr;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t megabytes = std::strtoull(text.c_str(), nullptr, 10);
    gBlock = static_cast<uint8_t*>(std::malloc(megabytes << 20));
    if (gBlock != nullptr)
        std::memset(gBlock, 1, 64);
    std::free(gBlock);
    gBlock = nullptr;
    return 0;
}
