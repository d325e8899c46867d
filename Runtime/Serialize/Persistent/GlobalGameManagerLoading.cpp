#include "Runtime/Serialize/Persistent/GlobalGameManagerLoading.h"

#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"

bool PreloadGlobalGameManagersFromDataFolder(const char* dataFolder)
{
    const EngineString path = AppendPathName(dataFolder, "globalgamemanagers");
    if (!FileExists(path.c_str()))
    {
        PrintConsole("No GlobalGameManagers file was found, quitting player!\n");
        return false;
    }
    const EngineString error = PreloadGlobalGameManagers("globalgamemanagers");
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    return true;
}
