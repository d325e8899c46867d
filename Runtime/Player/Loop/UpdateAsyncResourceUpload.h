#pragma once

// The player loop's step: AsyncResourceUpload on the current device with the
// active quality level's "asyncUploadTimeSlice" and "asyncUploadBufferSize".
void UpdateAsyncResourceUpload();
