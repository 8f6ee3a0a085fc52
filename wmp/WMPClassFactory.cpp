/*
 * Hands out one static class object and turns its reference count into module locks.
 * QueryInterface goes through AddRef, so a client's first reference locks the module and the last
 * Release unlocks it. CreateInstance checks the arguments and leaves the making of the object to
 * CNebulon_WMP; LockServer changes the same lock count directly.
 */
#include "WMPClassFactory.h"

#include "CNebulon_WMP.h"
#include "WMPModule.h"

namespace {
// Constant-initialised with the library image: nothing to create, nothing that can fail.
WMPClassFactory sFactory;
}  // namespace

WMPClassFactory& WMPClassFactory::Get()
{
    return sFactory;
}

HRESULT STDMETHODCALLTYPE WMPClassFactory::QueryInterface(REFIID inIID, void** outObject)
{
    if (outObject == nullptr)
        return E_POINTER;
    if (IsEqualIID(inIID, IID_IUnknown) || IsEqualIID(inIID, IID_IClassFactory)) {
        *outObject = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *outObject = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE WMPClassFactory::AddRef()
{
    LONG count = InterlockedIncrement(&mRefCount);
    // Only the step from 0 to 1 locks; a second reference makes 2 and adds no lock.
    if (count == 1)
        WMPModule::Lock();
    return (ULONG) count;
}

ULONG STDMETHODCALLTYPE WMPClassFactory::Release()
{
    LONG count = InterlockedDecrement(&mRefCount);
    // The object is static, so reaching 0 deletes nothing.
    if (count == 0)
        WMPModule::Unlock();
    return (ULONG) count;
}

HRESULT STDMETHODCALLTYPE WMPClassFactory::CreateInstance(IUnknown* inOuter, REFIID inIID, void** outObject)
{
    if (outObject == nullptr)
        return E_POINTER;
    *outObject = nullptr;
    // An aggregating outer object may only ask for the inner IUnknown.
    if (inOuter != nullptr && !IsEqualIID(inIID, IID_IUnknown))
        return CLASS_E_NOAGGREGATION;
    return CNebulon_WMP::CreateInstance(inOuter, inIID, outObject);
}

HRESULT STDMETHODCALLTYPE WMPClassFactory::LockServer(BOOL inLock)
{
    if (inLock)
        WMPModule::Lock();
    else
        WMPModule::Unlock();
    return S_OK;
}
