// A media item of the fake player: an IWMPMedia3 with text attributes, a source
// location and, when a test gives one, an embedded picture (an IWMPMetadataPicture).
// Both count their references and hand out their strings through BSTRLedger, so a
// test sees every interface or string the host keeps; both log what they were asked.
#pragma once

#include <windows.h>
#include <map>
#include <string>
#include <vector>

#include "WMPObjectSkeletons.h"

class FakePicture : public WMPPictureSkeleton {
public:
    // A null URL: get_URL fails and gives no string.
    explicit FakePicture(const wchar_t* inURL);
    virtual ~FakePicture() {}

    long refs = 1;
    int urlCalls = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inIID, void** outObj) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return (ULONG)--refs; }   // owned by the test

    HRESULT STDMETHODCALLTYPE get_mimeType(BSTR* outText) override;
    HRESULT STDMETHODCALLTYPE get_pictureType(BSTR* outText) override;
    HRESULT STDMETHODCALLTYPE get_description(BSTR* outText) override;
    HRESULT STDMETHODCALLTYPE get_URL(BSTR* outURL) override;

private:
    bool mHasURL;
    std::wstring mURL;
};

class FakeMedia : public WMPMediaSkeleton {
public:
    FakeMedia() {}
    virtual ~FakeMedia() {}

    // What the item holds. An attribute that is not set gives no string and E_FAIL.
    std::map<std::wstring, std::wstring> attributes;
    bool hasSource = false;
    std::wstring source;
    bool answersMedia3 = true;          // QueryInterface for IWMPMedia3 succeeds
    // "WM/Picture": the object handed out (AddRef'ed), or null for none.
    IDispatch* picture = nullptr;
    VARTYPE pictureType = VT_DISPATCH;  // another type gives a VT_I4 value instead
    HRESULT pictureResult = S_OK;
    // Text attributes answer with this result code (their string is still given).
    HRESULT textResult = S_OK;

    long refs = 1;
    std::vector<std::wstring> asked;    // getItemInfo names in order
    std::vector<std::wstring> askedByType;
    int sourceCalls = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inIID, void** outObj) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return (ULONG)--refs; }   // owned by the test

    // IWMPMedia and IWMPMedia3: what the host asks for
    HRESULT STDMETHODCALLTYPE get_sourceURL(BSTR* outURL) override;
    HRESULT STDMETHODCALLTYPE getItemInfo(BSTR inName, BSTR* outValue) override;
    HRESULT STDMETHODCALLTYPE getItemInfoByType(BSTR inType, BSTR inLanguage, LONG inIndex, VARIANT* outValue) override;
};
