#pragma once

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"

// Classes of the registration list whose code lives in libraries
// above the object model, which the list cannot name. Their units install
// their callbacks here during static initialisation (before the list runs);
// the list registers a class through what was installed for it, and a class
// nobody installs stays a data row without a factory.
struct PlayerClassCallbacks
{
    int classID;
    ClassCallback registerClass;
    ClassCallback init;
    ClassCallback postInit;
    ClassCallback cleanup;
};

// Units may install different callbacks of one class (the render settings'
// own, the textures' post-initialisation): each fills only the ones it gives,
// whatever the order of static initialisation. False only when the table of
// installed classes is full (an error is logged).
bool InstallPlayerClassCallbacks(int classID, ClassCallback registerClass, ClassCallback init,
                                 ClassCallback postInit, ClassCallback cleanup);
// What was installed for a class, or null.
const PlayerClassCallbacks* FindPlayerClassCallbacks(int classID);
