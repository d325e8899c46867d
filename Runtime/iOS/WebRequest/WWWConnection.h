#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/iOS/Foundation/FoundationValues.h"

#include "Platform/iOS/Foundation/ObjectRuntime.h"
#include "Platform/iOS/Foundation/URLConnection.h"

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

// The class record of the connection delegate, registered with the object
// runtime under "OrvexWWWConnectionDelegate". A class named by the delegate
// setting must be this record or one derived from it.
class OrvexWWWConnectionDelegateClass : public ios::ObjectClass
{
public:
    const char* GetName() const override { return "OrvexWWWConnectionDelegate"; }
    virtual std::shared_ptr<OrvexWWWConnectionDelegate> newDelegateWithURL(void* udata,
                                                                           const char* url) const;
};

// What makes the request a connection sends. A class named by the provider
// setting must be a registered class of the object runtime adopting this.
class OrvexWWWRequestProvider
{
public:
    virtual ~OrvexWWWRequestProvider() = default;
    // A new request to the address with the method and the header fields,
    // a dictionary of strings sent in its order (none when null; an entry
    // that is not two strings is not sent).
    virtual ios::NSMutableURLRequest
    allocRequestForHTTPMethod(const char* method, const std::string& url,
                              const ios::NSMutableDictionary* headers) const = 0;
};

// The provider unless the setting names another: the address, the method and
// the header fields, nothing else.
class OrvexWWWRequestDefaultProvider : public ios::ObjectClass, public OrvexWWWRequestProvider
{
public:
    const char* GetName() const override { return "OrvexWWWRequestDefaultProvider"; }
    ios::NSMutableURLRequest
    allocRequestForHTTPMethod(const char* method, const std::string& url,
                              const ios::NSMutableDictionary* headers) const override;
};

// The class names each new request looks up, initially
// "OrvexWWWConnectionDelegate" and "OrvexWWWRequestDefaultProvider". Only
// classes registered with the object runtime can be named; a name that finds
// no class of the right kind is reported as an assertion and the built-in
// class is used. Any thread.
std::string GetWebConnectionDelegateClassName();
void SetWebConnectionDelegateClassName(const char* name);
std::string GetWebRequestProviderClassName();
void SetWebRequestProviderClassName(const char* name);

OrvexWWWConnectionDelegate* CreateWWWConnection(void* udata, const char* method,
                                                const ios::NSMutableDictionary* headers, const char* url);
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
