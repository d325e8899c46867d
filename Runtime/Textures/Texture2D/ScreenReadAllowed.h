#pragma once

// The global screen-read permission. A texture made from a download whose
// security answer does not allow reading its data clears it for the rest of
// the run; while it is clear, scripts may not read pixels back from the
// screen or a render target (their contents could hold that texture).
//
// Threading: any thread.
bool IsScreenReadAllowed();
void SetScreenReadAllowed(bool allowed);
