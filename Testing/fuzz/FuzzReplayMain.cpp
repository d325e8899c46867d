// The ordinary suite's side of a fuzz target: the target's entry point run
// over files (the seeds its writer made and the findings kept in the source
// tree), one by one in name order. Folders are walked; a missing argument
// is a failure, and so is a run that found no input at all. "--kept=FOLDER"
// names the folder of kept findings, which need not exist yet.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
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
