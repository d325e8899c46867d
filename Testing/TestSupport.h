#pragma once

// Brings up what engine code expects to find running (the main thread's
// memory set-up) and takes it down again.
void OrvexTestRuntimeInitialize();
void OrvexTestRuntimeCleanup();
