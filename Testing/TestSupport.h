#pragma once

// Brings up what engine code expects to find running (the main thread's
// memory set-up and the start-up callbacks), hooks the log sink up to the
// test log listener (Testing/LogCapture.h), and takes it all down again.
void OrvexTestRuntimeInitialize();
void OrvexTestRuntimeCleanup();
