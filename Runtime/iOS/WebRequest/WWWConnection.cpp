#include "Runtime/iOS/WebRequest/WWWConnection.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

#include "Platform/iOS/Foundation/Condition.h"
#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/iOS/Foundation/URLConnection.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
const char* const kPlainHttpNotice =
    "You are using download over http. Currently orvex adds NSAllowsArbitraryLoads to Info.plist to simplify "
    "transition, but it will be removed soon. Please consider updating to https.";
} // namespace

// Threading: the platform calls arrive on the main thread. The completion
// flag is changed under m_Condition's lock and broadcast on it; the
// connection pointer is guarded by the same lock, since Abort and Destroy
// may come from any thread. m_ShouldAbort is read on the main thread.
class OrvexWWWConnectionDelegate : public ios::NSURLConnectionDataDelegate,
                                   public std::enable_shared_from_this<OrvexWWWConnectionDelegate>
{
public:
    OrvexWWWConnectionDelegate(void* udata, const char* url) : m_UData(udata)
    {
        m_Url = ios::ExtractCredentialsFromURL(url != nullptr ? url : "", m_Credential);
        if (ios::URLScheme(m_Url) == "http")
            PrintConsole("%s\n", kPlainHttpNotice);
    }

    void DidReceiveResponse(ios::NSURLConnection&, const ios::URLResponse& response) override
    {
        m_Status = 200;
        if (response.isHTTP)
        {
            m_Status = response.statusCode;
            std::string text;
            text.reserve(1024);
            char line[64];
            snprintf(line, sizeof(line), "Status: HTTP/1.1 %d ", response.statusCode);
            text += line;
            text += ios::URLResponse::LocalizedStringForStatusCode(response.statusCode);
            text += "\n";
            for (const std::pair<std::string, std::string>& field : response.headers)
                text += field.first + ": " + field.second + "\n";
            m_ResponseHeader = text;
            m_HasResponseHeader = true;
            m_EstimatedLength = response.expectedContentLength > 0
                                    ? static_cast<uint64_t>(response.expectedContentLength)
                                    : 0;
            if (static_cast<uint32_t>(m_Status - 200) >= 100)
                WWWConnectionReportError(m_UData, m_Status,
                                         ios::URLResponse::LocalizedStringForStatusCode(m_Status));
        }
        WWWConnectionReportResponse(m_UData, m_Status, static_cast<int64_t>(m_EstimatedLength),
                                    m_HasResponseHeader ? m_ResponseHeader.c_str() : nullptr);
    }

    void DidReceiveData(ios::NSURLConnection& connection, const uint8_t* bytes, size_t length) override
    {
        WWWConnectionReportData(m_UData, bytes, length, m_EstimatedLength);
        if (m_ShouldAbort.load(std::memory_order_acquire))
        {
            connection.Cancel();
            Complete();
        }
    }

    void DidFailWithError(ios::NSURLConnection&, const ios::URLError& error) override
    {
        WWWConnectionReportError(m_UData, error.code, error.localizedDescription.c_str());
        Complete();
    }

    void DidFinishLoading(ios::NSURLConnection&) override
    {
        {
            std::lock_guard<ios::NSCondition> lock(m_Condition);
            m_Connection.reset();
        }
        WWWConnectionReportFinished(m_UData);
        Complete();
    }

    void DidSendBodyData(ios::NSURLConnection&, int64_t totalBytesWritten,
                         int64_t totalBytesExpected) override
    {
        WWWConnectionReportBytesSent(m_UData, totalBytesWritten, totalBytesExpected);
    }

    void Complete()
    {
        std::lock_guard<ios::NSCondition> lock(m_Condition);
        m_Completed = true;
        m_Condition.broadcast();
    }

    bool IsCompleted()
    {
        std::lock_guard<ios::NSCondition> lock(m_Condition);
        return m_Completed;
    }

    void Start(const void* body, uint64_t length)
    {
        const uint32_t length32 = static_cast<uint32_t>(length);
        if (body != nullptr && length32 != 0)
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(body);
            m_Request.body.assign(bytes, bytes + length32);
            m_Request.headers.emplace_back("Content-Length", std::to_string(length32));
        }
        std::shared_ptr<ios::NSURLConnection> connection =
            ios::NSURLConnection::Start(m_Request, shared_from_this(), m_Credential);
        std::lock_guard<ios::NSCondition> lock(m_Condition);
        m_Connection = connection;
    }

    void Abort()
    {
        m_ShouldAbort.store(true, std::memory_order_release);
        // Cancelled connections report nothing more, so the request would never
        // complete if no body chunk arrived: cancel on the main queue and
        // complete it there.
        std::shared_ptr<OrvexWWWConnectionDelegate> self = shared_from_this();
        ios::DispatchAsyncMain(
            [self]()
            {
                std::shared_ptr<ios::NSURLConnection> connection;
                {
                    std::lock_guard<ios::NSCondition> lock(self->m_Condition);
                    connection = self->m_Connection;
                }
                if (connection)
                    connection->Cancel();
                self->Complete();
            });
    }

    void Wait()
    {
        if (ios::IsMainThread())
        {
            while (!IsCompleted())
                ios::RunMainLoopOnce(0.01);
            return;
        }
        std::lock_guard<ios::NSCondition> lock(m_Condition);
        while (!m_Completed)
            m_Condition.wait();
    }

    void Cleanup()
    {
        std::shared_ptr<ios::NSURLConnection> connection;
        {
            std::lock_guard<ios::NSCondition> lock(m_Condition);
            connection.swap(m_Connection);
        }
        if (connection)
            connection->Cancel();
    }

    ios::NSMutableURLRequest m_Request;
    std::shared_ptr<OrvexWWWConnectionDelegate> m_SelfReference;

private:
    void* m_UData;
    std::string m_Url;
    ios::URLCredential m_Credential;
    std::string m_ResponseHeader;
    bool m_HasResponseHeader = false;
    int32_t m_Status = 200;
    uint64_t m_EstimatedLength = 0;
    std::atomic<bool> m_ShouldAbort{false};
    ios::NSCondition m_Condition;
    bool m_Completed = false;
    std::shared_ptr<ios::NSURLConnection> m_Connection;

public:
    const std::string& GetUrl() const { return m_Url; }
};

namespace
{
std::mutex s_ClassNameMutex;
std::string s_WebConnectionDelegateClassName = "OrvexWWWConnectionDelegate";
std::string s_WebRequestProviderClassName = "OrvexWWWRequestDefaultProvider";

std::string ReadClassName(const std::string& setting)
{
    std::lock_guard<std::mutex> lock(s_ClassNameMutex);
    return setting;
}

void WriteClassName(std::string& setting, const char* name)
{
    std::lock_guard<std::mutex> lock(s_ClassNameMutex);
    setting = name != nullptr ? name : "";
}

void ReportClassAssertion(const char* message)
{
    ReportLogMessage(message, 0, __FILE__, __LINE__, kLogModeAssert, 0);
}

// The built-in classes, registered with the object runtime on first use so
// that the settings' initial names find them.
struct BuiltinClasses
{
    std::shared_ptr<const OrvexWWWConnectionDelegateClass> delegateClass =
        std::make_shared<OrvexWWWConnectionDelegateClass>();
    std::shared_ptr<const OrvexWWWRequestDefaultProvider> provider =
        std::make_shared<OrvexWWWRequestDefaultProvider>();
    BuiltinClasses()
    {
        ios::RegisterApplicationClass(delegateClass);
        ios::RegisterApplicationClass(provider);
    }
};

const BuiltinClasses& Builtins()
{
    static const BuiltinClasses s_Builtins;
    return s_Builtins;
}

// The class the setting names when it is a registered class of its kind,
// else the built-in one (the wrong kind reported).
template <class Kind>
const Kind& RegisteredClassOr(const std::string& name, const Kind& builtin, const char* assertion)
{
    if (const auto* klass = dynamic_cast<const Kind*>(ios::ClassFromString(name.c_str())))
        return *klass;
    ReportClassAssertion(assertion);
    return builtin;
}

// newDelegateWithURL:udata: by the delegate setting.
std::shared_ptr<OrvexWWWConnectionDelegate> NewDelegate(void* udata, const char* url)
{
    const OrvexWWWConnectionDelegateClass& klass = RegisteredClassOr<OrvexWWWConnectionDelegateClass>(
        GetWebConnectionDelegateClassName(), *Builtins().delegateClass,
        "You MUST subclass OrvexWWWConnectionDelegate");
    return klass.newDelegateWithURL(udata, url);
}

// newRequestForHTTPMethod:url:headers: by the provider setting.
ios::NSMutableURLRequest NewRequest(const char* method, const std::string& url,
                                    const ios::NSMutableDictionary* headers)
{
    const OrvexWWWRequestProvider& provider =
        RegisteredClassOr<OrvexWWWRequestProvider>(GetWebRequestProviderClassName(), *Builtins().provider,
                                                   "You MUST implement OrvexWWWRequestProvider protocol");
    return provider.allocRequestForHTTPMethod(method, url, headers);
}
} // namespace

std::shared_ptr<OrvexWWWConnectionDelegate>
OrvexWWWConnectionDelegateClass::newDelegateWithURL(void* udata, const char* url) const
{
    return std::make_shared<OrvexWWWConnectionDelegate>(udata, url);
}

ios::NSMutableURLRequest
OrvexWWWRequestDefaultProvider::allocRequestForHTTPMethod(const char* method, const std::string& url,
                                                          const ios::NSMutableDictionary* headers) const
{
    ios::NSMutableURLRequest request;
    request.url = url;
    request.method = method != nullptr ? method : "GET";
    for (size_t i = 0; headers != nullptr && i < headers->GetCount(); ++i)
    {
        const std::string* name = ios::StringOf(headers->KeyAt(i));
        const std::string* value = ios::StringOf(headers->ValueAt(i));
        if (name != nullptr && value != nullptr)
            request.headers.emplace_back(*name, *value);
    }
    return request;
}

std::string GetWebConnectionDelegateClassName()
{
    return ReadClassName(s_WebConnectionDelegateClassName);
}

void SetWebConnectionDelegateClassName(const char* name)
{
    WriteClassName(s_WebConnectionDelegateClassName, name);
}

std::string GetWebRequestProviderClassName()
{
    return ReadClassName(s_WebRequestProviderClassName);
}

void SetWebRequestProviderClassName(const char* name)
{
    WriteClassName(s_WebRequestProviderClassName, name);
}

OrvexWWWConnectionDelegate* CreateWWWConnection(void* udata, const char* method,
                                                const ios::NSMutableDictionary* headers, const char* url)
{
    std::shared_ptr<OrvexWWWConnectionDelegate> delegate = NewDelegate(udata, url);
    delegate->m_Request = NewRequest(method, delegate->GetUrl(), headers);
    delegate->m_SelfReference = delegate;
    return delegate.get();
}

void StartWWWConnection(OrvexWWWConnectionDelegate* connection, const void* body, uint64_t length)
{
    connection->Start(body, length);
}

bool IsWWWConnectionDone(OrvexWWWConnectionDelegate* connection)
{
    return connection->IsCompleted();
}

void WaitForWWWConnection(OrvexWWWConnectionDelegate* connection)
{
    connection->Wait();
}

void AbortWWWConnection(OrvexWWWConnectionDelegate* connection)
{
    connection->Abort();
}

void DestroyWWWConnection(OrvexWWWConnectionDelegate* connection)
{
    connection->Cleanup();
    std::shared_ptr<OrvexWWWConnectionDelegate> last;
    last.swap(connection->m_SelfReference);
}
