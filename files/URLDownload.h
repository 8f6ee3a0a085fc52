// Fetches the bytes behind a URL into a UtilStr, synchronously on the calling thread,
// through the system's URL moniker service. The Media Player host uses it for cover art
// whose location is a URL (the player's picture locations among them).
#pragma once

#include <windows.h>
#include <urlmon.h>

#include "UtilStr.h"

// The most bytes a download keeps.
constexpr long kBFMaxDownloadBytes = 3000000;

// How long DownloadURL waits, after the transfer ended, for the URL service to let go
// of the call-back object before it gives up its own reference anyway.
constexpr DWORD kBFDownloadReleaseWaitMS = 5000;
constexpr DWORD kBFDownloadReleasePollMS = 300;

// The URL service entry DownloadURL calls (URLOpenStreamA's arguments). Tests replace it
// to play a service that keeps the call-back object or records the location asked for.
struct URLDownloadCalls {
    HRESULT (*OpenStream)(IUnknown* inCaller, const char* inURL, DWORD inReserved,
                          IBindStatusCallback* inCallback);
};

// The bind-status call-back of one download: collects the data up to mMaxBytes and
// records the first outcome. Created with one reference (the downloader's); the last
// Release deletes it. Called on the downloading thread only.
class URLDownloadCallback : public IBindStatusCallback {
public:
    URLDownloadCallback(const UtilStr& inURL, long inMaxBytes);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inIID, void** outObj) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IBindStatusCallback
    HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD inReserved, IBinding* inBinding) override;
    HRESULT STDMETHODCALLTYPE GetPriority(LONG* outPriority) override;
    HRESULT STDMETHODCALLTYPE OnLowResource(DWORD inReserved) override;
    HRESULT STDMETHODCALLTYPE OnProgress(ULONG inProgress, ULONG inProgressMax, ULONG inStatusCode,
                                         LPCWSTR inStatusText) override;
    HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT inResult, LPCWSTR inError) override;
    HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD* outBindFlags, BINDINFO* ioBindInfo) override;
    HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD inFlags, DWORD inTotalSize, FORMATETC* inFormat,
                                              STGMEDIUM* inMedium) override;
    HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID inIID, IUnknown* inObj) override;

    // The framework status: kBFErrInProgress until the first outcome, which then stands.
    long Status() const { return mStatus; }
    const UtilStr& Data() const { return mData; }
    const UtilStr& URL() const { return mURL; }
    long RefCount() const { return mRefCount; }

    // The bind flags GetBindInfo hands out.
    static const DWORD kBindFlags;

protected:
    virtual ~URLDownloadCallback();

    // Records inStatus unless an outcome is already recorded.
    void SetOutcome(long inStatus);

    UtilStr       mData;
    long          mMaxBytes;
    long          mStatus;
    volatile LONG mRefCount;
    UtilStr       mURL;
};

// The bytes behind inURL into outData (replacing its content) and 0; a location
// without a scheme is fetched as "http://" + inURL. More than kBFMaxDownloadBytes:
// 0 with the first kBFMaxDownloadBytes. Any other result leaves outData untouched.
long DownloadURL(const UtilStr& inURL, UtilStr* outData);

// Null restores the real URL service.
void SetURLDownloadCalls(const URLDownloadCalls* inCalls);
