#pragma once

// The managed runtime of a test program, started on a metadata file of its
// own: the file lists `images` and is written in a throw-away folder
// "<folderName>-<pid>" of the temporary folder, removed once the runtime has
// read it; `argument` is the one command-line argument the runtime is given.
// Main thread, once per process; false when the runtime does not start.
#include "Platform/Zembla/MetadataManifest.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

inline bool StartTestScriptingRuntime(const std::string& folderName, const std::vector<std::string>& images,
                                      const char* argument = "")
{
    const std::string folder =
        (std::filesystem::temp_directory_path() / (folderName + "-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder + "/Metadata");
    zembla::MetadataManifest manifest;
    manifest.imageFileNames = images;
    zembla::WriteMetadataManifest(folder + "/Metadata/global-metadata.dat", manifest);
    const char* arguments[] = {argument};
    const bool started = InitializeScriptingRuntime(folder.c_str(), folder.c_str(), 1, arguments);
    std::filesystem::remove_all(folder);
    return started;
}
