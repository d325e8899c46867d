#pragma once

#include <string_view>

#include "Runtime/Foundation/Hashing/Hash128.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Platform/GIKit/GIKitObjects.h"

class FileAccessor;
struct GIChartMap;
struct ProbeSetPositions;
namespace gikit::Geo
{
class GeoRGBXTexture;
}

// Where the precomputed GI data files of a GI system or probe set are found.
// A file is named by the owner's hash: folder "<first two digits>", file
// "<32 digits>.<kind>" (".<kind>.<platform>" for the kinds built for one
// processor family), below the scene's GI folder.

// The GI folder of a scene at `scenePath`: the scene's folder, then "GI",
// then the scene's name without its extension ("Levels/Forest.scene" gives
// "Levels/GI/Forest").
EngineString MakeSceneGIDataFolder(std::string_view scenePath);

// The platform table: index 0 to 5, -1 for the running platform ("neo"),
// "nil" above 5.
const char* GetGIPlatformName(int platform);
// "3f/3f...(30 more digits).rsc.neo" for a hash beginning with byte 0x3f.
EngineString GetGIDataFileName(const Hash128& hash, const char* extension);
// The folder and the file name joined; made absolute when the folder is not.
EngineString MakeGIDataPath(const char* folder, const char* fileName);
// Opens the file for reading. A folder inside an archive ("archive:/...")
// that lacks the file is tried once more in the archive's "Lightmaps"
// folder, two levels up. Logs "Failed opening GI file" when it stays closed.
bool OpenGIDataFile(FileAccessor& file, const char* folder, const char* fileName);

// Load one file of a system or probe set: true with the object in `out`.
// A missing file leaves `out` as it was; a damaged one logs "Failed reading
// from" and sets it to null.
bool LoadGIDataBlock(gikit::InputWorkspace*& out, const char* folder, const Hash128& hash);
bool LoadGIDataBlock(void*& visibilityData, const char* folder, const Hash128& hash);
bool LoadGIDataBlock(gikit::ClusterAlbedoWorkspaceMaterialData*& out, const char* folder,
                     const Hash128& hash);
bool LoadGIDataBlock(gikit::RadSystemCore*& out, const char* folder, const Hash128& hash);
bool LoadGIDataBlock(gikit::Geo::GeoRGBXTexture*& out, const char* folder, const Hash128& hash);
bool LoadGIDataBlock(GIChartMap*& out, const char* folder, const Hash128& hash);
bool LoadGIDataBlock(gikit::RadProbeSetCore*& out, const char* folder, const Hash128& hash);
bool LoadGIDataBlock(ProbeSetPositions*& out, const char* folder, const Hash128& hash);
