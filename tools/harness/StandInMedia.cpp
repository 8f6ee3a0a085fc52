/*
 * Answers queries about a media item from the texts and picture it was constructed with, matching
 * attribute names without regard to case.
 */
#include "StandInMedia.h"

namespace {

bool Is(BSTR inName, const wchar_t* inWant)
{
    return inName != nullptr && lstrcmpiW(inName, inWant) == 0;
}

}  // namespace

HRESULT STDMETHODCALLTYPE StandInMedia::get_isIdentical(IWMPMedia* inOther, VARIANT_BOOL* outSame)
{
    // Identity goes by address, so another item with equal tags is not identical.
    if (outSame == nullptr)
        return E_POINTER;
    *outSame = inOther == static_cast<IWMPMedia*>(this) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInMedia::getItemInfo(BSTR inName, BSTR* outValue)
{
    if (Is(inName, L"Title"))
        return GiveText(outValue, mTitle);
    if (Is(inName, L"Artist"))
        return GiveText(outValue, mArtist);
    if (Is(inName, L"WM/AlbumTitle"))
        return GiveText(outValue, mAlbum);
    return GiveText(outValue, L"");
}

HRESULT STDMETHODCALLTYPE StandInMedia::getItemInfoByType(BSTR inType, BSTR, LONG inIndex, VARIANT* outValue)
{
    if (outValue == nullptr)
        return E_POINTER;
    // Done before the checks, so that a refused query still leaves an empty variant.
    VariantInit(outValue);
    if (!Is(inType, L"WM/Picture") || inIndex != 0 || mPicture == nullptr)
        return E_INVALIDARG;
    // This reference belongs to the caller, who gives it up by clearing the variant.
    mPicture->AddRef();
    V_VT(outValue) = VT_DISPATCH;
    V_DISPATCH(outValue) = mPicture;
    return S_OK;
}
