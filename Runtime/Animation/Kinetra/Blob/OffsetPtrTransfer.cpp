/*
 * Logs an error naming the field whose blob storage could not be had; marking the read failed is
 * left to callers.
 */
#include "Runtime/Animation/Kinetra/Blob/OffsetPtrTransfer.h"

#include <string>

namespace kinetra
{
namespace blob
{
void ReportBlobAllocationFailure(const char* field)
{
    std::string message = "Could not allocate blob storage for '";
    message += field != nullptr ? field : "";
    message += "'; the read fails.";
    ErrorString(message.c_str());
}
} // namespace blob
} // namespace kinetra
