#include "URLDownload.h"

#include <new>
#include <string.h>

#include "BFError.h"
#include "BFFileSpec.h"

namespace {

HRESULT RealOpenStream(IUnknown* inCaller, const char* inURL, DWORD inReserved,
                       IBindStatusCallback* inCallback)
{
    return URLOpenStreamA(inCaller, inURL, inReserved, inCallback);
}

const URLDownloadCalls kRealCalls = { RealOpenStream };
URLDownloadCalls sCalls = kRealCalls;

}  // namespace

void SetURLDownloadCalls(const URLDownloadCalls* inCalls)
{
    sCalls = inCalls != nullptr ? *inCalls : kRealCalls;
}

// Always the newest copy, nothing written to the cache, no user interface.
const DWORD URLDownloadCallback::kBindFlags = BINDF_ASYNCSTORAGE | BINDF_GETNEWESTVERSION |
                                               BINDF_NOWRITECACHE | BINDF_RESYNCHRONIZE |
                                               BINDF_NO_UI | BINDF_SILENTOPERATION |
                                               BINDF_PRAGMA_NO_CACHE;

URLDownloadCallback::URLDownloadCallback(const UtilStr& inURL, long inMaxBytes)
    : mMaxBytes(inMaxBytes),
      mStatus(kBFErrInProgress),
      mRefCount(1)
{
    if (BFFileSpec::GetProtocolLen(inURL.CStr(), inURL.Length()) == 0)
        mURL.Assign("http://");
    mURL.Append(inURL.CStr(), inURL.Length());
}

URLDownloadCallback::~URLDownloadCallback()
{
}

void URLDownloadCallback::SetOutcome(long inStatus)
{
    if (mStatus == kBFErrInProgress)
        mStatus = inStatus;
}

HRESULT URLDownloadCallback::QueryInterface(REFIID inIID, void** outObj)
{
    if (outObj == nullptr)
        return E_POINTER;
    if (IsEqualIID(inIID, IID_IUnknown) || IsEqualIID(inIID, IID_IBindStatusCallback)) {
        *outObj = static_cast<IBindStatusCallback*>(this);
        AddRef();
        return S_OK;
    }
    *outObj = nullptr;
    return E_NOINTERFACE;
}

ULONG URLDownloadCallback::AddRef()
{
    return (ULONG)InterlockedIncrement(&mRefCount);
}

ULONG URLDownloadCallback::Release()
{
    LONG count = InterlockedDecrement(&mRefCount);
    if (count == 0)
        delete this;
    return (ULONG)count;
}

HRESULT URLDownloadCallback::OnStartBinding(DWORD, IBinding*)
{
    return S_OK;
}

HRESULT URLDownloadCallback::GetPriority(LONG*)
{
    return E_NOTIMPL;
}

HRESULT URLDownloadCallback::OnLowResource(DWORD)
{
    return E_NOTIMPL;
}

HRESULT URLDownloadCallback::OnProgress(ULONG, ULONG, ULONG, LPCWSTR)
{
    return S_OK;
}

HRESULT URLDownloadCallback::OnStopBinding(HRESULT inResult, LPCWSTR)
{
    if (inResult == S_OK)
        SetOutcome(0);
    else if (inResult == E_ABORT)
        SetOutcome(kBFErrAborted);
    else
        SetOutcome(kBFErrUnknown);
    return S_OK;
}

HRESULT URLDownloadCallback::GetBindInfo(DWORD* outBindFlags, BINDINFO* ioBindInfo)
{
    if (outBindFlags != nullptr)
        *outBindFlags = kBindFlags;
    if (ioBindInfo != nullptr) {
        // GET, code page 0. Only as much of the record as the caller says it has, and no
        // more than we know of, is cleared.
        ULONG size = ioBindInfo->cbSize;
        size_t clear = size < sizeof(BINDINFO) ? size : sizeof(BINDINFO);
        memset(ioBindInfo, 0, clear);
        ioBindInfo->cbSize = size;
    }
    return S_OK;
}

HRESULT URLDownloadCallback::OnDataAvailable(DWORD inFlags, DWORD inTotalSize, FORMATETC*,
                                             STGMEDIUM* inMedium)
{
    long have = mData.Length();
    long amount;
    bool atLimit = false;
    if (mMaxBytes > 0 && inTotalSize > (DWORD)mMaxBytes) {
        amount = mMaxBytes - have;
        atLimit = true;
    } else {
        amount = (long)inTotalSize - have;
    }

    if (amount > 0) {
        // Only a stream medium can be read; anything else ends the transfer as a failed read.
        IStream* stream = (inMedium != nullptr && inMedium->tymed == TYMED_ISTREAM) ? inMedium->pstm : nullptr;
        if (stream != nullptr)
            mData.Append(nullptr, amount);
        if (stream == nullptr || mData.Length() != have + amount) {
            SetOutcome(kBFErrFailed);
            return E_ABORT;
        }
        ULONG got = 0;
        HRESULT hr = stream->Read(const_cast<char*>(mData.CStr()) + have, (ULONG)amount, &got);
        if (hr == E_PENDING)
            hr = S_OK;
        if (FAILED(hr) || got != (ULONG)amount) {
            SetOutcome(kBFErrFailed);
            return E_ABORT;
        }
    }

    if (atLimit) {
        // The data up to the limit counts as complete.
        SetOutcome(0);
        return E_ABORT;
    }
    if (inFlags & BSCF_LASTDATANOTIFICATION)
        SetOutcome(0);
    return S_OK;
}

HRESULT URLDownloadCallback::OnObjectAvailable(REFIID, IUnknown*)
{
    return S_OK;
}

long DownloadURL(const UtilStr& inURL, UtilStr* outData)
{
    URLDownloadCallback* callback = new (std::nothrow) URLDownloadCallback(inURL, kBFMaxDownloadBytes);
    if (callback == nullptr)
        return kBFErrNoMemory;

    HRESULT hr = sCalls.OpenStream(nullptr, callback->URL().CStr(), 0, callback);
    if (hr == S_OK) {
        // The service may still hold the call-back for a moment after the transfer; it
        // is not waited for without end, so a service that never lets go cannot hang
        // the player's interface thread.
        // The bound is read off the clock: a loaded machine sleeps longer than asked.
        DWORD start = GetTickCount();
        while (callback->RefCount() > 1 && callback->Status() != kBFErrInProgress &&
               GetTickCount() - start < kBFDownloadReleaseWaitMS)
            Sleep(kBFDownloadReleasePollMS);
    }

    long result = callback->Status();
    if (result == 0) {
        if (outData == nullptr)
            result = kBFErrBadParam;
        else
            outData->Assign(callback->Data());
    }
    callback->Release();
    return result;
}
