/*
 * Finds precomputed GI files by hash and turns them into objects in memory. The LoadGIDataBlock
 * overloads are chosen by the type of the out pointer and differ in the kind, the platform suffix
 * and the reader they hand to LoadKind. LoadKind builds the name, opens the file through
 * OpenGIDataFile and runs the reader over a stream on it. Nothing is cached here: a loaded object
 * belongs to the caller, and a failure is logged and returned as false.
 */
#include "Runtime/Lighting/GI/GIDataFiles.h"

#include <cstring>

#include "Platform/GIKit/GeoIff.h"
#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Lighting/GI/GIChartMap.h"
#include "Runtime/Lighting/GI/GIDataReaders.h"
#include "Runtime/Lighting/GI/OrvexGeoStream.h"
#include "Runtime/Lighting/GI/ProbeSetPositions.h"

namespace
{
// The position in this table is the platform number, so entries cannot be reordered freely;
// kRunningPlatform is an index into it and decides which suffixed files get loaded.
const char* const kPlatformNames[] = {"ref", "sse", "nil", "ps3", "nil", "neo"};
constexpr int kRunningPlatform = 5;
constexpr uint32_t kOpenFlags = 3;

// The kinds built for one processor family carry the platform's name.
EngineString MakeGIDataFileName(const Hash128& hash, const char* kind, bool platformSuffix)
{
    if (!platformSuffix)
        return GetGIDataFileName(hash, kind);
    // Kind and platform are joined first, so "rsc" becomes "rsc.neo" and then serves as a single
    // extension after the hash digits.
    EngineString extension = AppendPathNameExtension(kind, GetGIPlatformName(-1));
    return GetGIDataFileName(hash, extension.c_str());
}

// Opens the file, runs the reader over it and reports a refused file.
template <class T, class Reader>
bool LoadKind(T*& out, const char* folder, const Hash128& hash, const char* kind, bool platformSuffix,
              Reader read)
{
    EngineString fileName = MakeGIDataFileName(hash, kind, platformSuffix);
    FileAccessor file;
    // Leaves out untouched. OpenGIDataFile has already logged the failure, so no second message is
    // written here.
    if (!OpenGIDataFile(file, folder, fileName.c_str()))
        return false;
    T* result = nullptr;
    {
        // The stream is built on the file, so the inner scope ends it while the file is still
        // alive.
        OrvexGeoStream stream(file);
        result = read(stream);
    }
    // Assigned even when null, and an earlier pointer is overwritten without being released.
    // Callers therefore pass a fresh pointer or one whose object they have already released.
    out = result;
    if (result == nullptr)
    {
        ErrorString(FormatString("Failed reading from: '%s'.\n", fileName.c_str()).c_str());
        return false;
    }
    return true;
}
} // namespace

const char* GetGIPlatformName(int platform)
{
    if (platform < 0)
        platform = kRunningPlatform;
    // The bound 5 is the table's last index and has to change together with the table's length. A
    // negative number was replaced above, so -1 reads entry 5, while 6 gives "nil" without
    // touching the table.
    return platform <= 5 ? kPlatformNames[platform] : "nil";
}

EngineString GetGIDataFileName(const Hash128& hash, const char* extension)
{
    EngineString digits = Hash128ToString(hash);
    // The two digits are repeated in the folder, not cut from the file name, so the name alone
    // still carries the whole hash.
    EngineString folder(digits.c_str(), 2);
    EngineString name = AppendPathName(folder.c_str(), digits.c_str());
    return AppendPathNameExtension(name.c_str(), extension);
}

EngineString MakeSceneGIDataFolder(std::string_view scenePath)
{
    EngineString sceneFolder = DeleteLastPathNameComponent(scenePath);
    // The extension is removed from the last component only, so a dot in a folder name survives:
    // "Maps.v2/Forest.scene" gives "Maps.v2/GI/Forest".
    EngineString sceneName = DeletePathNameExtension(GetLastPathNameComponent(scenePath));
    return AppendPathName(AppendPathName(sceneFolder, "GI"), sceneName);
}

EngineString MakeGIDataPath(const char* folder, const char* fileName)
{
    EngineString path = AppendPathName(folder, fileName);
    if (!IsAbsoluteFilePath(folder))
        return ToAbsolutePath(path.c_str());
    return path;
}

bool OpenGIDataFile(FileAccessor& file, const char* folder, const char* fileName)
{
    EngineString path = MakeGIDataPath(folder, fileName);
    FileSystemEntry entry(path.c_str());
    bool open = file.Open(entry, kFileOpenRead, kOpenFlags);
    // The prefix "archive:/" is 9 characters long, and the comparison covers exactly those.
    // Folders outside an archive get a single attempt.
    if (!open && std::strncmp(folder, "archive:/", 9) == 0)
    {
        // Two components are dropped from the folder, not from the joined path:
        // "archive:/x/GI/Forest" becomes "archive:/x", and the file is then looked for below
        // "archive:/x/Lightmaps" under the same two-digit subfolder.
        EngineString archiveFolder = DeleteLastPathNameComponent(DeleteLastPathNameComponent(folder).c_str());
        EngineString lightmaps = AppendPathName(archiveFolder.c_str(), "Lightmaps");
        EngineString retry = AppendPathName(lightmaps.c_str(), fileName);
        entry.Set(retry.c_str());
        open = file.Open(entry, kFileOpenRead, kOpenFlags);
    }
    // Tested after the retry, so a file found on the second attempt logs nothing.
    if (!open)
        ErrorString(FormatString("Failed opening GI file: '%s'.\n", fileName).c_str());
    return open;
}

bool LoadGIDataBlock(gikit::InputWorkspace*& out, const char* folder, const Hash128& hash)
{
    return LoadKind(out, folder, hash, "iws", true, &ReadInputWorkspace);
}

bool LoadGIDataBlock(void*& visibilityData, const char* folder, const Hash128& hash)
{
    return LoadKind(visibilityData, folder, hash, "vis", false, &ReadVisibilityData);
}

bool LoadGIDataBlock(gikit::ClusterAlbedoWorkspaceMaterialData*& out, const char* folder, const Hash128& hash)
{
    return LoadKind(out, folder, hash, "caw", false, &ReadClusterAlbedoWorkspaceMaterialData);
}

bool LoadGIDataBlock(gikit::RadSystemCore*& out, const char* folder, const Hash128& hash)
{
    return LoadKind(out, folder, hash, "rsc", true, &ReadRadSystemCore);
}

bool LoadGIDataBlock(gikit::RadProbeSetCore*& out, const char* folder, const Hash128& hash)
{
    return LoadKind(out, folder, hash, "rpc", true, &ReadRadProbeSetCore);
}

bool LoadGIDataBlock(gikit::Geo::GeoRGBXTexture*& out, const char* folder, const Hash128& hash)
{
    return LoadKind(out, folder, hash, "rgb", false,
                    [](OrvexGeoStream& stream)
                    {
                        gikit::Geo::GeoRGBXTexture* texture = gikit::Geo::GeoRGBXTexture::Create();
                        // LoadKind sees only the returned pointer, so a texture that refused the
                        // stream has to be released here before it is replaced by null.
                        if (texture != nullptr && !texture->Load(stream))
                        {
                            texture->Release();
                            texture = nullptr;
                        }
                        return texture;
                    });
}

bool LoadGIDataBlock(GIChartMap*& out, const char* folder, const Hash128& hash)
{
    return LoadKind(out, folder, hash, "ecm", false,
                    [](OrvexGeoStream& stream)
                    {
                        GIChartMap* chartMap = CreateGIChartMap();
                        // ReadGIChartMap can fail with pixels already attached to the map, so the
                        // map is released through its own function.
                        if (chartMap != nullptr && !ReadGIChartMap(*chartMap, stream))
                        {
                            ReleaseGIChartMap(chartMap);
                            chartMap = nullptr;
                        }
                        return chartMap;
                    });
}

bool LoadGIDataBlock(ProbeSetPositions*& out, const char* folder, const Hash128& hash)
{
    return LoadKind(out, folder, hash, "pos", false,
                    [](OrvexGeoStream& stream)
                    {
                        ProbeSetPositions* positions = CreateProbeSetPositions();
                        if (positions != nullptr && !ReadProbeSetPositions(*positions, stream))
                        {
                            ReleaseProbeSetPositions(positions);
                            positions = nullptr;
                        }
                        return positions;
                    });
}
