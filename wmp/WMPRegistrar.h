// The system's registration-script interpreter (the registrar COM class): the
// interfaces it publishes, declared from their published layout since the toolchain
// has no header for them. Methods in slot order.
#pragma once

#include <windows.h>
#include <unknwn.h>

// {44EC053A-400F-11D0-9DCD-00A0C90391D3}
constexpr CLSID kCLSID_Registrar = {0x44EC053A, 0x400F, 0x11D0, {0x9D, 0xCD, 0x00, 0xA0, 0xC9, 0x03, 0x91, 0xD3}};
// {44EC053B-400F-11D0-9DCD-00A0C90391D3}
constexpr IID kIID_IRegistrar = {0x44EC053B, 0x400F, 0x11D0, {0x9D, 0xCD, 0x00, 0xA0, 0xC9, 0x03, 0x91, 0xD3}};

// The order of declaration fixes the table slots: IUnknown has 0 to 2, these two methods 3 and 4.
// Moving one would make calls land in another method.
struct IRegistrarBase : public IUnknown {
    // The item is put into script text, so the caller must quote it: WMPRegistration doubles each
    // single quote, O'Brien becoming O''Brien.
    virtual HRESULT STDMETHODCALLTYPE AddReplacement(LPCOLESTR inKey, LPCOLESTR inItem) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearReplacements() = 0;
};

// Continues at slot 5, so ResourceRegister is slot 11 and ResourceUnregister 12.
struct IRegistrar : public IRegistrarBase {
    virtual HRESULT STDMETHODCALLTYPE ResourceRegisterSz(LPCOLESTR inResFileName, LPCOLESTR inID,
                                                         LPCOLESTR inType) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResourceUnregisterSz(LPCOLESTR inResFileName, LPCOLESTR inID,
                                                           LPCOLESTR inType) = 0;
    virtual HRESULT STDMETHODCALLTYPE FileRegister(LPCOLESTR inFileName) = 0;
    virtual HRESULT STDMETHODCALLTYPE FileUnregister(LPCOLESTR inFileName) = 0;
    virtual HRESULT STDMETHODCALLTYPE StringRegister(LPCOLESTR inData) = 0;
    virtual HRESULT STDMETHODCALLTYPE StringUnregister(LPCOLESTR inData) = 0;
    // Takes the resource by number where ResourceRegisterSz takes a string. WMPRegistration calls
    // it with 104 only once every replacement has been added.
    virtual HRESULT STDMETHODCALLTYPE ResourceRegister(LPCOLESTR inResFileName, UINT inID,
                                                       LPCOLESTR inType) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResourceUnregister(LPCOLESTR inResFileName, UINT inID,
                                                         LPCOLESTR inType) = 0;
};
