#pragma once

// What the player's start-up, frame loop and shutdown ask of the shader
// runtime: set up the shader text parser, load and release the built-in
// error shader, feed the built-in time parameters, process pending shader
// deletions and reloads, and release the default shader state. The shader
// runtime installs its entries when it starts; a null entry is skipped, so a
// player without shaders runs without them.
//
// Main thread only.
struct ShaderRuntimeHooks
{
    void (*initializeShaderParserState)();
    void (*loadBuiltinErrorShader)();
    void (*releaseBuiltinErrorShader)();
    // time, or -1 for the time since the level load
    void (*setBuiltinShaderTimeParameters)(float time);
    void (*processPendingShaderDeletions)();
    void (*releaseDefaultShaderState)();
};

ShaderRuntimeHooks& GetShaderRuntimeHooks();

void InitializeShaderParserState();
void LoadBuiltinErrorShader();
void ReleaseBuiltinErrorShader();
void SetBuiltinShaderTimeParameters(float time);
void ProcessPendingShaderDeletions();
void ReleaseDefaultShaderState();
