#pragma once

// Called once from the module registration list: the canvas module's start,
// per-module and stop entries go into the core's module callback lists. The
// canvas classes do their own set-up in their class initialisation, so the
// entries have nothing to do.
void RegisterUIModule();
