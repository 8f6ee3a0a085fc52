/*
 * Serves the item's texts and picture through COM getters. The text getters share Give, which
 * hands the caller a new BSTR; getItemInfo picks the text by attribute name, and getItemInfoByType
 * hands out the picture as an IDispatch in a VARIANT. The caller frees the string or releases the
 * reference.
 */
#include "StandInMedia.h"

namespace {

// An empty text still yields an allocated, zero-length BSTR, so a null result means that the
// allocation failed.
HRESULT Give(BSTR* outText, const std::wstring& inText)
{
    if (outText == nullptr)
        return E_POINTER;
    *outText = SysAllocStringLen(inText.data(), (UINT)inText.size());
    return *outText != nullptr ? S_OK : E_OUTOFMEMORY;
}

bool Is(BSTR inName, const wchar_t* inWant)
{
    return inName != nullptr && lstrcmpiW(inName, inWant) == 0;
}

}  // namespace

HRESULT STDMETHODCALLTYPE StandInMedia::QueryInterface(REFIID inIID, void** outObject)
{
    if (outObject == nullptr)
        return E_POINTER;
    *outObject = nullptr;
    if (IsEqualIID(inIID, IID_IUnknown) || IsEqualIID(inIID, IID_IDispatch) ||
        IsEqualIID(inIID, __uuidof(IWMPMedia)) || IsEqualIID(inIID, __uuidof(IWMPMedia2)) ||
        IsEqualIID(inIID, __uuidof(IWMPMedia3))) {
        *outObject = static_cast<IWMPMedia3*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE StandInMedia::GetTypeInfoCount(UINT* outCount)
{
    if (outCount == nullptr)
        return E_POINTER;
    *outCount = 0;
    return S_OK;
}

// Compares addresses, so another object with the same title and URL is not identical, nor is null.
HRESULT STDMETHODCALLTYPE StandInMedia::get_isIdentical(IWMPMedia* inOther, VARIANT_BOOL* outSame)
{
    if (outSame == nullptr)
        return E_POINTER;
    *outSame = inOther == static_cast<IWMPMedia*>(this) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInMedia::get_sourceURL(BSTR* outURL)
{
    return Give(outURL, mSourceURL);
}

HRESULT STDMETHODCALLTYPE StandInMedia::get_name(BSTR* outName)
{
    return Give(outName, mTitle);
}

HRESULT STDMETHODCALLTYPE StandInMedia::getItemInfo(BSTR inName, BSTR* outValue)
{
    if (Is(inName, L"Title"))
        return Give(outValue, mTitle);
    if (Is(inName, L"Artist"))
        return Give(outValue, mArtist);
    if (Is(inName, L"WM/AlbumTitle"))
        return Give(outValue, mAlbum);
    return Give(outValue, L"");
}

HRESULT STDMETHODCALLTYPE StandInMedia::getItemInfoByType(BSTR inType, BSTR, LONG inIndex, VARIANT* outValue)
{
    if (outValue == nullptr)
        return E_POINTER;
    // Done before the checks, so a refused request leaves VT_EMPTY, which the caller can clear
    // without effect.
    VariantInit(outValue);
    if (!Is(inType, L"WM/Picture") || inIndex != 0 || mPicture == nullptr)
        return E_INVALIDARG;
    // This reference belongs to the caller's VARIANT; VariantClear releases it.
    mPicture->AddRef();
    V_VT(outValue) = VT_DISPATCH;
    V_DISPATCH(outValue) = mPicture;
    return S_OK;
}
