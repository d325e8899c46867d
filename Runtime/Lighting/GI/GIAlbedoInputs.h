#pragma once

#include "Platform/GIKit/GIUpdateManager.h"
#include "Runtime/Foundation/Hashing/Hash128.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"

struct RadiosityData;

// A GI system's albedo and emission as the kit takes them: material colour
// changes made on its dynamic material workspace, and the hand-over of its
// albedo and emissive buffers to the kit system. Main thread.

// Makes the colour (gamma space; r, g, b linearised, alpha as given) the
// material colour of the material instance `materialGuid` on the system's
// dynamic material workspace and converts the system's emission image into
// its emissive buffer again. False when a work buffer or the albedo
// material data is missing, or the kit refuses.
bool ApplyGIMaterialColour(RadiosityData& data, const Hash128& materialGuid, const ColorRGBAf& colour);

// Applies the dynamic material workspace to the albedo and emissive buffers
// and queues the kit system's set-albedo step, which solves it again. False
// without data, a work buffer or an update manager.
bool IssueGIAlbedoUpdate(RadiosityData* data, const Hash128& systemGuid,
                         gikit::Enlighten::MultithreadCpuUpdateManager* updateManager);
