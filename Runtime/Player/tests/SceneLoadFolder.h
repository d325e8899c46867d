#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"

// The world a scene-loading test runs in: a fresh folder under /tmp made the
// current directory, with the file system, the asynchronous reader, the
// persistent manager and the scene manager. Close waits for the loads still
// queued, destroys every scene and takes it all down again, folder included.
class SceneLoadFolder
{
public:
    // False when the folder cannot be made (nothing else is started then).
    bool Open(const char* prefix)
    {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return false;
        m_Path = pattern;
        CreateFileSystem();
        CreateAsyncReadManager();
        CreatePersistentManager();
        CreateRuntimeSceneManager();
        SetCurrentDirectory(m_Path.c_str());
        return true;
    }

    void Close()
    {
        if (m_Path.empty())
            return;
        GetPreloadManager().WaitForAll();
        RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
        while (scenes.GetSceneCount() != 0)
            scenes.DestroyScene(scenes.GetSceneAt(0));
        StopPreloadManager();
        ReleasePreloadManager();
        DestroyRuntimeSceneManager();
        DestroyPersistentManager();
        ClearCurrentDirectory();
        DestroyFileSystem();
        std::filesystem::remove_all(m_Path);
        m_Path.clear();
    }

    const std::string& Path() const { return m_Path; }

    // Loads the scene file `name` of the folder additively into `scene`,
    // stepping the preload queue for at most about five seconds; true when
    // the load finished.
    static bool LoadAdditive(RuntimeScene* scene, const char* name)
    {
        LoadSceneOperation* operation = QueueLoadSceneOperation(scene, name, "", kSceneLoadAdditive, false);
        for (int frame = 0; frame < 5000 && !operation->IsDone(); ++frame)
        {
            GetPreloadManager().UpdateStep();
            Thread::Sleep(0.001);
        }
        const bool done = operation->IsDone();
        operation->Release();
        return done;
    }

private:
    std::string m_Path;
};
