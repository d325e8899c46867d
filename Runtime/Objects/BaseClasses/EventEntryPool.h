#pragma once

#include "Runtime/Objects/BaseClasses/Object.h"

// Entries of the objects' event lists come from the process-wide
// "EventManager" pool (24-byte blocks), created by the start-up callbacks.
EventCallbackEntry* AllocateEventCallbackEntry();
void FreeEventCallbackEntry(EventCallbackEntry* entry);
