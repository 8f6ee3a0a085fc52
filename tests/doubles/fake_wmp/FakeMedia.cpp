/*
 * Answers metadata queries from values a test sets beforehand, so the host's handling of strings,
 * interfaces and result codes can be checked. A query for a picture by type hands out the test's
 * picture object as a dispatch pointer, whose own getters then supply its texts and URL. Requests
 * are logged or counted before the answer is chosen, so refused ones show up too.
 */
#include "FakeMedia.h"

#include "BSTRLedger.h"
#include "WMPPublishedIDs.h"


namespace {

std::wstring TextOf(BSTR inStr)
{
    // The stored length is used, so embedded null characters survive; a null BSTR reads as empty
    // text.
    return inStr != nullptr ? std::wstring(inStr, SysStringLen(inStr)) : std::wstring();
}

}  // namespace

// A separate flag keeps null apart from L"": null makes get_URL fail, while L"" succeeds with an
// empty string.
FakePicture::FakePicture(const wchar_t* inURL)
    : mHasURL(inURL != nullptr), mURL(inURL != nullptr ? inURL : L"")
{
}

HRESULT FakePicture::QueryInterface(REFIID inIID, void** outObj)
{
    if (IsEqualIID(inIID, IID_IUnknown) || IsEqualIID(inIID, IID_IDispatch) ||
        IsEqualIID(inIID, kWMPIID_IWMPMetadataPicture)) {
        *outObj = static_cast<IWMPMetadataPicture*>(this);
        AddRef();
        return S_OK;
    }
    *outObj = nullptr;
    return E_NOINTERFACE;
}

HRESULT FakePicture::get_mimeType(BSTR* outText)
{
    *outText = BSTRLedger::Give(L"image/jpeg");
    return S_OK;
}

HRESULT FakePicture::get_pictureType(BSTR* outText)
{
    *outText = BSTRLedger::Give(L"Cover (front)");
    return S_OK;
}

HRESULT FakePicture::get_description(BSTR* outText)
{
    *outText = BSTRLedger::Give(L"");
    return S_OK;
}

HRESULT FakePicture::get_URL(BSTR* outURL)
{
    ++urlCalls;
    if (!mHasURL) {
        *outURL = nullptr;
        return E_FAIL;
    }
    *outURL = BSTRLedger::Give(mURL.c_str());
    return S_OK;
}

HRESULT FakeMedia::QueryInterface(REFIID inIID, void** outObj)
{
    if (IsEqualIID(inIID, IID_IUnknown) || IsEqualIID(inIID, IID_IDispatch) ||
        IsEqualIID(inIID, kWMPIID_IWMPMedia) || (answersMedia3 && IsEqualIID(inIID, kWMPIID_IWMPMedia3))) {
        *outObj = static_cast<IWMPMedia3*>(this);
        AddRef();
        return S_OK;
    }
    *outObj = nullptr;
    return E_NOINTERFACE;
}

HRESULT FakeMedia::get_sourceURL(BSTR* outURL)
{
    ++sourceCalls;
    if (!hasSource) {
        *outURL = nullptr;
        return E_FAIL;
    }
    *outURL = BSTRLedger::Give(source.c_str());
    return S_OK;
}

HRESULT FakeMedia::getItemInfo(BSTR inName, BSTR* outValue)
{
    std::wstring name = TextOf(inName);
    asked.push_back(name);
    auto found = attributes.find(name);
    if (found == attributes.end()) {
        *outValue = nullptr;
        return E_FAIL;
    }
    *outValue = BSTRLedger::Give(found->second.c_str());
    // The collection ID ignores textResult, so it still succeeds when the test makes other
    // attributes answer with a failure code.
    return name == L"WM/WMCollectionID" ? S_OK : textResult;
}

HRESULT FakeMedia::getItemInfoByType(BSTR inType, BSTR inLanguage, LONG inIndex, VARIANT* outValue)
{
    // Null type or language leaves its field empty: "WM/Picture", null and 0 log as
    // "WM/Picture||0".
    askedByType.push_back(TextOf(inType) + L"|" + TextOf(inLanguage) + L"|" + std::to_wstring(inIndex));
    VariantInit(outValue);
    if (TextOf(inType) != L"WM/Picture" || picture == nullptr)
        return E_FAIL;
    // The index is not checked, so each one gets the same answer.
    if (pictureType != VT_DISPATCH) {
        outValue->vt = VT_I4;
        outValue->lVal = 7;
        return pictureResult;
    }
    // This reference belongs to the caller's VARIANT, even when pictureResult is a failure code.
    picture->AddRef();
    outValue->vt = VT_DISPATCH;
    outValue->pdispVal = picture;
    return pictureResult;
}
