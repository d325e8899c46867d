#pragma once

// The calls the shutdown teardown makes into subsystems that live above the
// object model (render loops, text, shaders, the player's screenshot
// thread). Each is optional: a null entry is skipped. Installed by those
// subsystems at start-up; the object model knows none of them.
struct TeardownHooks
{
    // Before anything is destroyed.
    void (*beforeTeardown)();
    // Under the instance-ID map lock, before the assets go: clear the text
    // generator cache, delete pooled temporary render textures, clear the
    // shader runtime's cached state.
    void (*clearTextGeneratorCache)();
    void (*deletePooledRenderTextures)();
    void (*clearShaderCachedState)();
    // Per material still alive after the last pass.
    void (*releaseMaterialRenderData)(class Object& material);
    // Joins a screenshot still being written.
    void (*waitForScreenshotThread)();
};
void SetTeardownHooks(const TeardownHooks& hooks);
const TeardownHooks& GetTeardownHooks();

// Deletes every live object at shutdown: scene game objects through the
// checked destroy path first, then everything that belongs to no file, then
// all but the game managers, then the managers from the highest slot down.
// Runs once, on the main thread, after the loading thread has stopped.
void CleanupAllObjects();
