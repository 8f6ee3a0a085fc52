/*
 * Answers the picture's getters with newly allocated strings: the MIME type and the URL come from
 * the constructor, while the picture type and the empty description are fixed. FileURL is static,
 * so a caller can build the URL before it creates the picture.
 */
#include "StandInPicture.h"

namespace {

// The caller owns the BSTR and frees it with SysFreeString.
HRESULT Give(BSTR* outText, const std::wstring& inText)
{
    if (outText == nullptr)
        return E_POINTER;
    *outText = SysAllocStringLen(inText.data(), (UINT)inText.size());
    return *outText != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT STDMETHODCALLTYPE StandInPicture::QueryInterface(REFIID inIID, void** outObject)
{
    if (outObject == nullptr)
        return E_POINTER;
    *outObject = nullptr;
    if (IsEqualIID(inIID, IID_IUnknown) || IsEqualIID(inIID, IID_IDispatch) ||
        IsEqualIID(inIID, IID_IWMPMetadataPicture)) {
        *outObject = static_cast<IWMPMetadataPicture*>(this);
        // The pointer handed out carries its own reference, which the caller releases.
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE StandInPicture::GetTypeInfoCount(UINT* outCount)
{
    if (outCount == nullptr)
        return E_POINTER;
    *outCount = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInPicture::get_mimeType(BSTR* outText)
{
    return Give(outText, mMimeType);
}

HRESULT STDMETHODCALLTYPE StandInPicture::get_pictureType(BSTR* outText)
{
    return Give(outText, L"Front Cover");
}

HRESULT STDMETHODCALLTYPE StandInPicture::get_description(BSTR* outText)
{
    return Give(outText, L"");
}

HRESULT STDMETHODCALLTYPE StandInPicture::get_URL(BSTR* outText)
{
    return Give(outText, mURL);
}

std::wstring StandInPicture::FileURL(const std::wstring& inNativePath)
{
    // Only backslashes change; the other characters are copied without percent encoding.
    std::wstring out = L"file:///";
    for (wchar_t c : inNativePath)
        out += c == L'\\' ? L'/' : c;
    return out;
}
