// The class object of Nebulon_WMP, handed out by DllGetClassObject. One static object
// lives as long as the library; while a client holds a reference to it, it holds one
// module lock.
#pragma once

#include <windows.h>
#include <unknwn.h>

class WMPClassFactory : public IClassFactory {
public:
    // The library's one class object.
    static WMPClassFactory& Get();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inIID, void** outObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* inOuter, REFIID inIID, void** outObject) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL inLock) override;

private:
    volatile LONG mRefCount = 0;
};
