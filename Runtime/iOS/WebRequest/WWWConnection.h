#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The front end's web connection: one per request, driving one platform URL
// connection on the main run loop and reporting back to the request's
// transfer record (udata) through the WWWConnectionReport callbacks, always on
// the main thread.
//
// Entry points, from any thread, in this order for one request:
// CreateWWWConnection, StartWWWConnection, then any IsWWWConnectionDone and
// AbortWWWConnection, at most one WaitForWWWConnection at a time, and last
// DestroyWWWConnection.
class OrvexWWWConnectionDelegate;

typedef std::vector<std::pair<std::string, std::string>> WWWConnectionHeaders;

OrvexWWWConnectionDelegate* CreateWWWConnection(void* udata, const char* method, const WWWConnectionHeaders* headers,
                                                const char* url);
// A non-null body with a non-zero (32-bit) length is sent with a
// "Content-Length" field; the connection starts on the main queue.
void StartWWWConnection(OrvexWWWConnectionDelegate* connection, const void* body, uint64_t length);
// True once the request has finished, failed or been aborted.
bool IsWWWConnectionDone(OrvexWWWConnectionDelegate* connection);
// Blocks until IsWWWConnectionDone. On the main thread it turns the main run
// loop meanwhile, since the callbacks that end the request need it.
void WaitForWWWConnection(OrvexWWWConnectionDelegate* connection);
// Cancels the connection on the main queue; the request then counts as done
// and reports nothing more.
void AbortWWWConnection(OrvexWWWConnectionDelegate* connection);
void DestroyWWWConnection(OrvexWWWConnectionDelegate* connection);

// Callbacks into the core's request (defined with the request).
void WWWConnectionReportResponse(void* udata, int32_t status, int64_t expectedLength, const char* headerText);
void WWWConnectionReportError(void* udata, int32_t code, const char* text);
void WWWConnectionReportData(void* udata, const uint8_t* bytes, uint64_t length, uint64_t expectedLength);
void WWWConnectionReportFinished(void* udata);
void WWWConnectionReportBytesSent(void* udata, int64_t totalBytesWritten, int64_t totalBytesExpected);
