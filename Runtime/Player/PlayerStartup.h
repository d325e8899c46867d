#pragma once

#include <cstdint>

class LoadSceneOperation;

// The player's start-up and shutdown, in calling order: RuntimeInitialize,
// PlayerInitEngineNoGraphics, (the platform creates the graphics device),
// PlayerInitEngineGraphics, PlayerStartFirstScene, then PlayerLoop once per
// frame; at the end PlayerCleanup(true) and RuntimeCleanup. Each stage that
// can fail prints its own console line and returns false. Main thread only.

// The engine's version text.
extern const char* const kEngineVersion;

void RuntimeInitialize(int argc, const char* const* argv);
bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* applicationFolder);
bool InitEngineCoreSystems();
bool InitEngineRuntime();
bool PlayerInitEngineGraphics();
void PlayerStartFirstScene();
// The build index of the scene the player starts with: 0 unless a launcher
// picks another before the first scene loads. An index the build settings do
// not list starts nothing but an empty scene (with the load's own message).
void SetPlayerFirstSceneIndex(int buildIndex);
int GetPlayerFirstSceneIndex();
// Synchronous: waits for the load and returns null; asynchronous: the queued
// operation (the caller owns one reference).
LoadSceneOperation* PlayerLoadFirstLevel(bool async);
bool PlayerCleanup(bool force);
void CleanupEngine();
void RuntimeCleanup();

// Whether "ORVEX_GIVE_CHANCE_TO_ATTACH_DEBUGGER" was set when start-up read it.
bool GetDebuggerWaitFlag();
