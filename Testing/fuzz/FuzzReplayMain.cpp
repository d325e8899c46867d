// The ordinary suite's side of a fuzz target: the target's entry point run
// over files (the seeds its writer made and the findings kept in the source
// tree), one by one in name order. Folders are walked; a missing argument
// is a failure, and so is a run that found no input at all. "--kept=FOLDER"
// names the folder of kept findings, which need not exist yet.
//
// An input may ask for no more than `make fuzz` gives one allocation
// (256 MB): under a sanitizer a larger allocation ends the replay at once with
// the input's name and the allocating stack, as the fuzzer's limit does.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

// The sanitizers' allocation hooks and stack printer (absent from a build
// without a sanitizer, where no bound is kept).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
// The largest allocation an input may ask for: the -malloc_limit_mb of
// Testing/fuzz/run_fuzzers.sh.
constexpr size_t kAllocationBoundBytes = size_t(256) << 20;

// The input being replayed, for the bound's message.
std::atomic<const char*> gCurrentInput{""};

// Runs inside the allocator: no allocation here, only writes.
void CheckAllocation(const volatile void*, size_t size)
{
    if (size <= kAllocationBoundBytes)
        return;
    char message[512];
    const int length = std::snprintf(message, sizeof(message),
                                     "an allocation of %zu bytes, over the %zu MB one input may ask for, "
                                     "replaying %s\n",
                                     size, kAllocationBoundBytes >> 20, gCurrentInput.load());
    if (length > 0)
        (void)!::write(2, message, std::min(static_cast<size_t>(length), sizeof(message) - 1));
    if (__sanitizer_print_stack_trace != nullptr)
        __sanitizer_print_stack_trace();
    ::_exit(1);
}

// The hooks are installed in pairs.
void IgnoreFree(const volatile void*) {}

bool Collect(const std::filesystem::path& path, std::vector<std::filesystem::path>& inputs)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
    {
        inputs.push_back(path);
        return true;
    }
    if (!std::filesystem::is_directory(path, error))
        return false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
    {
        if (entry.is_regular_file(error))
            inputs.push_back(entry.path());
    }
    return !error;
}
} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    // From the first input on, as the fuzzer's limit.
    if (__sanitizer_install_malloc_and_free_hooks != nullptr)
        __sanitizer_install_malloc_and_free_hooks(&CheckAllocation, &IgnoreFree);
    std::vector<std::filesystem::path> inputs;
    const std::string kept = "--kept=";
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument.rfind(kept, 0) == 0)
        {
            std::error_code error;
            if (std::filesystem::exists(argument.substr(kept.size()), error))
                Collect(argument.substr(kept.size()), inputs);
            continue;
        }
        if (!Collect(argv[i], inputs))
        {
            std::fprintf(stderr, "no such file or folder: %s\n", argv[i]);
            return 1;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    for (const std::filesystem::path& input : inputs)
    {
        const std::string name = input.string();
        gCurrentInput.store(name.c_str());
        std::ifstream in(input, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        // An empty input still runs: the entry point gets a valid pointer.
        static const uint8_t kNothing = 0;
        LLVMFuzzerTestOneInput(bytes.empty() ? &kNothing : bytes.data(), bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return inputs.empty() ? 1 : 0;
}
