/*
 * Plays a media player core as a COM object with one connection point, mPoint, for IWMPEvents. A
 * client asks the core for its container, finds the point and passes its sink to Advise, which
 * holds a reference until Unadvise or DisconnectAll drops it. The point counts its references on
 * the core, so both live and die together. Result members can force failures, and the counters
 * record calls whether or not they succeed.
 */
#include "FakeCore.h"

#include <olectl.h>

FakeCore* FakeCore::New()
{
    return new FakeCore();
}

void FakeCore::DisconnectAll()
{
    // Released after the list is emptied: a sink's final release may call back in.
    std::vector<Connection> sinks;
    sinks.swap(mSinks);
    for (const Connection& c : sinks)
        c.sink->Release();
}

HRESULT STDMETHODCALLTYPE FakeCore::QueryInterface(REFIID inIID, void** outObject)
{
    if (outObject == nullptr)
        return E_POINTER;
    *outObject = nullptr;
    // IUnknown is answered through the IWMPCore base, since COM needs one fixed IUnknown pointer
    // per object and this class has more than one interface base.
    if (IsEqualIID(inIID, IID_IUnknown) || IsEqualIID(inIID, IID_IDispatch) ||
        IsEqualIID(inIID, __uuidof(IWMPCore)))
        *outObject = static_cast<IWMPCore*>(this);
    else if (mOffersContainer && IsEqualIID(inIID, IID_IConnectionPointContainer))
        *outObject = static_cast<IConnectionPointContainer*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE FakeCore::AddRef()
{
    return (ULONG) ++mRefCount;
}

ULONG STDMETHODCALLTYPE FakeCore::Release()
{
    // The hook runs before the count drops, so the core is still alive in it, and releases made
    // through the event point reach it too.
    if (mOnRelease != nullptr)
        mOnRelease(mOnReleaseContext);
    LONG count = --mRefCount;
    if (count == 0) {
        DisconnectAll();
        delete this;
    }
    return (ULONG) count;
}

HRESULT STDMETHODCALLTYPE FakeCore::get_playState(WMPPlayState* outState)
{
    ++mPlayStateQueries;
    if (outState == nullptr)
        return E_POINTER;
    if (FAILED(mPlayStateResult))
        return mPlayStateResult;
    *outState = mPlayState;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeCore::EnumConnectionPoints(IEnumConnectionPoints** outEnum)
{
    if (outEnum != nullptr)
        *outEnum = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE FakeCore::FindConnectionPoint(REFIID inIID, IConnectionPoint** outPoint)
{
    if (outPoint == nullptr)
        return E_POINTER;
    *outPoint = nullptr;
    // IWMPEvents is the one interface with a point here; the forced failure applies after this
    // test, so other IDs still get CONNECT_E_NOCONNECTION.
    if (!IsEqualIID(inIID, __uuidof(IWMPEvents)))
        return CONNECT_E_NOCONNECTION;
    if (FAILED(mFindResult))
        return mFindResult;
    *outPoint = &mPoint;
    mPoint.AddRef();
    return S_OK;
}

// ---------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE FakeCore::EventsPoint::QueryInterface(REFIID inIID, void** outObject)
{
    if (outObject == nullptr)
        return E_POINTER;
    *outObject = nullptr;
    // The point does not answer for the core's interfaces; a client gets back to those through
    // GetConnectionPointContainer.
    if (!IsEqualIID(inIID, IID_IUnknown) && !IsEqualIID(inIID, IID_IConnectionPoint))
        return E_NOINTERFACE;
    *outObject = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE FakeCore::EventsPoint::AddRef()
{
    return mCore->AddRef();
}

ULONG STDMETHODCALLTYPE FakeCore::EventsPoint::Release()
{
    return mCore->Release();
}

HRESULT STDMETHODCALLTYPE FakeCore::EventsPoint::GetConnectionInterface(IID* outIID)
{
    if (outIID == nullptr)
        return E_POINTER;
    *outIID = __uuidof(IWMPEvents);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeCore::EventsPoint::GetConnectionPointContainer(IConnectionPointContainer** outCPC)
{
    if (outCPC == nullptr)
        return E_POINTER;
    *outCPC = mCore;
    mCore->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeCore::EventsPoint::Advise(IUnknown* inSink, DWORD* outCookie)
{
    ++mCore->mAdvises;
    if (outCookie == nullptr || inSink == nullptr)
        return E_POINTER;
    *outCookie = 0;
    if (FAILED(mCore->mAdviseResult))
        return mCore->mAdviseResult;
    if (mCore->mSinkMustBeEvents) {
        IUnknown* events = nullptr;
        if (FAILED(inSink->QueryInterface(__uuidof(IWMPEvents), reinterpret_cast<void**>(&events))) ||
            events == nullptr)
            return CONNECT_E_CANNOTCONNECT;
        // The query was a test of the sink; its reference is dropped, and the one kept is taken on
        // inSink itself.
        events->Release();
    }
    inSink->AddRef();
    DWORD cookie = mCore->mNextCookie;
    // Cookies count up from the start value, so 7 is followed by 8. A start value of 0 stays 0,
    // and sinks then get cookie 0.
    if (mCore->mNextCookie != 0)
        ++mCore->mNextCookie;
    mCore->mSinks.push_back(Connection{cookie, inSink});
    *outCookie = cookie;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeCore::EventsPoint::Unadvise(DWORD inCookie)
{
    ++mCore->mUnadvises;
    for (size_t i = 0; i < mCore->mSinks.size(); ++i) {
        if (mCore->mSinks[i].cookie == inCookie) {
            IUnknown* sink = mCore->mSinks[i].sink;
            // Taking the entry out first keeps the list consistent if the sink's final release
            // calls back into the core. Where cookies are equal, the earliest entry goes.
            mCore->mSinks.erase(mCore->mSinks.begin() + (ptrdiff_t) i);
            sink->Release();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT STDMETHODCALLTYPE FakeCore::EventsPoint::EnumConnections(IEnumConnections** outEnum)
{
    if (outEnum != nullptr)
        *outEnum = nullptr;
    return E_NOTIMPL;
}
