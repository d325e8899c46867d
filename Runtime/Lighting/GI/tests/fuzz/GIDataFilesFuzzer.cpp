// Fuzz target over the GI data file readers and the paged file stream they
// read through. The first byte picks the kind, the rest is the file (put in
// a memory file system and read through an engine file): 0 input
// workspace, 1 albedo material data, 2 system core, 3 probe-set core, 4
// visibility data, 5 chart map, 6 probe positions, 7 the texture container.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Platform/GIKit/GeoIff.h"
#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/FileSystem/MemoryFileSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Lighting/GI/GIChartMap.h"
#include "Runtime/Lighting/GI/GIDataReaders.h"
#include "Runtime/Lighting/GI/OrvexGeoStream.h"
#include "Runtime/Lighting/GI/ProbeSetPositions.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"

namespace
{
const char* const kPath = "gifuzz:/data";

int DiscardConsole(int, const char*, va_list)
{
    return 0;
}

void ReadKind(uint8_t kind, OrvexGeoStream& stream)
{
    switch (kind)
    {
    case 0:
        ReleaseInputWorkspace(ReadInputWorkspace(stream));
        break;
    case 1:
        ReleaseClusterAlbedoWorkspaceMaterialData(ReadClusterAlbedoWorkspaceMaterialData(stream));
        break;
    case 2:
        ReleaseRadSystemCore(ReadRadSystemCore(stream));
        break;
    case 3:
        ReleaseRadProbeSetCore(ReadRadProbeSetCore(stream));
        break;
    case 4:
        ReleaseVisibilityData(ReadVisibilityData(stream));
        break;
    case 5:
        if (GIChartMap* map = CreateGIChartMap())
        {
            ReadGIChartMap(*map, stream);
            ReleaseGIChartMap(map);
        }
        break;
    case 6:
    {
        ProbeSetPositions positions;
        ReadProbeSetPositions(positions, stream);
        break;
    }
    default:
        if (gikit::Geo::GeoRGBXTexture* texture = gikit::Geo::GeoRGBXTexture::Create())
        {
            texture->Load(stream);
            texture->Release();
        }
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OrvexTestRuntimeInitialize();
    // Damaged files are meant to give errors: none is a failure here.
    RemoveTestLogListener();
    SetConsoleCallback(DiscardConsole);
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    GetFileSystem()->Mount(new MemoryFileSystem("gifuzz:"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    {
        FileAccessor file;
        if (!file.Open(kPath, kFileOpenWrite))
            return 0;
        uint64_t written = 0;
        if (size > 1)
            file.Write(size - 1, data + 1, &written);
        file.Close();
    }
    FileAccessor file;
    if (!file.Open(kPath, kFileOpenRead))
        return 0;
    {
        OrvexGeoStream stream(file);
        ReadKind(data[0] % 8, stream);
    }
    file.Close();
    return 0;
}
