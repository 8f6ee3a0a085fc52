// CNebulon_WMP: identity, life cycle, the type-library dispatch face and the player's
// core with its events connection.
#include "CNebulon_WMP.h"

#include <new>
#include <oleauto.h>

#include "WMPModule.h"
#include "WMPVisualHost.h"

namespace {

const DWORD kMaxPath = 1024;
// Set while the final release runs, so that a stray Release from a peer cannot start
// a second one.
const LONG kReleasing = -(LONG_MAX / 2);

}  // namespace

HRESULT CNebulon_WMP::CreateInstance(IUnknown* inOuter, REFIID inIID, void** outObject)
{
    CNebulon_WMP* object = new (std::nothrow) CNebulon_WMP(inOuter);
    if (object == nullptr)
        return E_OUTOFMEMORY;
    // The query's reference is the first; a failed query destroys the object again.
    object->mInner.AddRef();
    HRESULT hr = object->mInner.QueryInterface(inIID, outObject);
    object->mInner.Release();
    return hr;
}

CNebulon_WMP::CNebulon_WMP(IUnknown* inOuter)
    : mRefCount(0),
      mParentWind(nullptr),
      mHost(nullptr),
      mCore(nullptr),
      mEventsCP(nullptr),
      mEventsCookie(0),
      mInner(this),
      mOuter(inOuter != nullptr ? inOuter : &mInner),
      mAggregated(inOuter != nullptr),
      mTypeInfo(nullptr)
{
    // Every effects object of the process shares the one host.
    mHost = WMPVisualHost::AcquireShared();
    WMPModule::Lock();
}

CNebulon_WMP::~CNebulon_WMP()
{
    if (mTypeInfo != nullptr)
        mTypeInfo->Release();
}

void CNebulon_WMP::FinalRelease()
{
    static_cast<IWMPEffects2*>(this)->Destroy();
    if (mHost != nullptr) {
        mHost->ReleaseShared();
        mHost = nullptr;
    }
    WMPModule::Unlock();
    if (mEventsCP != nullptr) {
        mEventsCP->Release();
        mEventsCP = nullptr;
    }
    if (mCore != nullptr) {
        mCore->Release();
        mCore = nullptr;
    }
}

// ---------------------------------------------------------------------------------
// IUnknown

HRESULT STDMETHODCALLTYPE CNebulon_WMP::Inner::QueryInterface(REFIID inIID, void** outObject)
{
    if (outObject == nullptr)
        return E_POINTER;
    *outObject = nullptr;
    if (IsEqualIID(inIID, IID_IUnknown)) {
        // Aggregated, the outer object holds this inner unknown; otherwise the object's
        // identity is its first face.
        if (mOwner->mAggregated)
            *outObject = static_cast<IUnknown*>(this);
        else
            *outObject = static_cast<INebulon_WMP*>(mOwner);
    } else if (IsEqualIID(inIID, IID_INebulon_WMP) || IsEqualIID(inIID, IID_IDispatch)) {
        *outObject = static_cast<INebulon_WMP*>(mOwner);
    } else if (IsEqualIID(inIID, IID_IWMPEffects) || IsEqualIID(inIID, IID_IWMPEffects2)) {
        *outObject = static_cast<IWMPEffects2*>(mOwner);
    } else {
        return E_NOINTERFACE;
    }
    static_cast<IUnknown*>(*outObject)->AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CNebulon_WMP::Inner::AddRef()
{
    return (ULONG) InterlockedIncrement(&mOwner->mRefCount);
}

ULONG STDMETHODCALLTYPE CNebulon_WMP::Inner::Release()
{
    LONG count = InterlockedDecrement(&mOwner->mRefCount);
    if (count == 0) {
        CNebulon_WMP* owner = mOwner;
        owner->mRefCount = kReleasing;
        owner->FinalRelease();
        delete owner;
    }
    return count < 0 ? 0 : (ULONG) count;
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::QueryInterface(REFIID inIID, void** outObject)
{
    return mOuter->QueryInterface(inIID, outObject);
}

ULONG STDMETHODCALLTYPE CNebulon_WMP::AddRef()
{
    return mOuter->AddRef();
}

ULONG STDMETHODCALLTYPE CNebulon_WMP::Release()
{
    return mOuter->Release();
}

// ---------------------------------------------------------------------------------
// IDispatch: INebulon_WMP has no members, so names and dispatch identifiers all fail
// as the type library says.

HRESULT CNebulon_WMP::TypeInfo(ITypeInfo** outInfo)
{
    if (mTypeInfo == nullptr) {
        wchar_t module[kMaxPath];
        if (!WMPModule::Path(module, kMaxPath))
            return E_FAIL;
        ITypeLib* lib = nullptr;
        HRESULT hr = LoadTypeLibEx(module, REGKIND_NONE, &lib);
        if (FAILED(hr))
            return hr;
        hr = lib->GetTypeInfoOfGuid(IID_INebulon_WMP, &mTypeInfo);
        lib->Release();
        if (FAILED(hr)) {
            mTypeInfo = nullptr;
            return hr;
        }
    }
    *outInfo = mTypeInfo;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::GetTypeInfoCount(UINT* outCount)
{
    if (outCount == nullptr)
        return E_POINTER;
    *outCount = 1;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::GetTypeInfo(UINT inIndex, LCID inLocale, ITypeInfo** outInfo)
{
    (void) inLocale;
    if (outInfo == nullptr)
        return E_POINTER;
    *outInfo = nullptr;
    if (inIndex != 0)
        return DISP_E_BADINDEX;
    ITypeInfo* info = nullptr;
    HRESULT hr = TypeInfo(&info);
    if (FAILED(hr))
        return hr;
    info->AddRef();
    *outInfo = info;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::GetIDsOfNames(REFIID inIID, LPOLESTR* inNames, UINT inCount,
                                                      LCID inLocale, DISPID* outIDs)
{
    (void) inLocale;
    if (!IsEqualIID(inIID, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    HRESULT hr = TypeInfo(&info);
    if (FAILED(hr))
        return hr;
    return DispGetIDsOfNames(info, inNames, inCount, outIDs);
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::Invoke(DISPID inID, REFIID inIID, LCID inLocale, WORD inFlags,
                                               DISPPARAMS* ioParams, VARIANT* outResult,
                                               EXCEPINFO* outException, UINT* outArgError)
{
    (void) inLocale;
    if (!IsEqualIID(inIID, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    HRESULT hr = TypeInfo(&info);
    if (FAILED(hr))
        return hr;
    return DispInvoke(static_cast<INebulon_WMP*>(this), info, inID, inFlags, ioParams, outResult,
                      outException, outArgError);
}

// ---------------------------------------------------------------------------------
// The player's core

long CNebulon_WMP::QueryPlayState()
{
    if (mCore == nullptr)
        return kBFPlayState_Stopped;
    WMPPlayState state = wmppsUndefined;
    if (FAILED(mCore->get_playState(&state)))
        return kBFPlayState_Paused;
    switch (state) {
    case wmppsStopped:
        return kBFPlayState_Stopped;
    case wmppsPlaying:
        return kBFPlayState_Playing;
    default:
        return kBFPlayState_Paused;
    }
}

HRESULT STDMETHODCALLTYPE CNebulon_WMP::SetCore(IWMPCore* inCore)
{
    // Unadvising can drop the last reference (a player that let go of the object before
    // SetCore(NULL)); the object must outlive this call.
    AddRef();

    if (mEventsCP != nullptr) {
        if (mEventsCookie != 0) {
            mEventsCP->Unadvise(mEventsCookie);
            mEventsCookie = 0;
        }
        mEventsCP->Release();
        mEventsCP = nullptr;
    }
    if (mCore != nullptr) {
        mCore->Release();
        mCore = nullptr;
    }

    HRESULT hr = S_OK;
    if (inCore != nullptr) {
        mCore = inCore;
        mCore->AddRef();
        IConnectionPointContainer* container = nullptr;
        hr = mCore->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
        if (SUCCEEDED(hr) && container == nullptr)
            hr = E_NOINTERFACE;
        if (SUCCEEDED(hr)) {
            hr = container->FindConnectionPoint(__uuidof(IWMPEvents), &mEventsCP);
            if (SUCCEEDED(hr) && mEventsCP == nullptr)
                hr = E_FAIL;
            if (SUCCEEDED(hr)) {
                // The sink is the first face; the connection holds a reference to it.
                hr = mEventsCP->Advise(static_cast<INebulon_WMP*>(this), &mEventsCookie);
                if (FAILED(hr) || mEventsCookie == 0) {
                    mEventsCookie = 0;
                    mEventsCP->Release();
                    mEventsCP = nullptr;
                }
            } else {
                mEventsCP = nullptr;
            }
            container->Release();
        }
    }

    Release();
    return hr;
}
