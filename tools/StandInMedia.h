// The stand-in Media Player's media item: title, artist and album as the player's
// attributes ("Title", "Artist", "WM/AlbumTitle"), the embedded picture ("WM/Picture",
// through IWMPMedia3::getItemInfoByType) and the file it plays as its source URL. Every
// other attribute is empty, as the player answers for tags a file lacks.
#pragma once

#include <windows.h>
#include <wmp.h>

#include <string>

#include "StandInPicture.h"

// A COM object whose reference count never frees it: Release only lowers the number, so the owner
// must keep the object alive as long as anyone holds a pointer from QueryInterface. The methods
// that return E_NOTIMPL leave their out parameters untouched, so a caller has to check the result
// before reading them.
class StandInMedia : public IWMPMedia3 {
public:
    // Copies the four texts but stores the picture pointer as it is, without AddRef, so the
    // picture has to live as long as the item can be asked for it.
    StandInMedia(const std::wstring& inTitle, const std::wstring& inArtist, const std::wstring& inAlbum,
                 const std::wstring& inSourceURL, StandInPicture* inPicture)
        : mTitle(inTitle), mArtist(inArtist), mAlbum(inAlbum), mSourceURL(inSourceURL), mPicture(inPicture)
    {
    }
    // A result of 1 means that each added reference was released again; 3 means that two are still
    // held.
    LONG References() const { return mRefs; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inIID, void** outObject) override;
    // Interlocked, so calls from several threads do not lose a count.
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&mRefs); }
    ULONG STDMETHODCALLTYPE Release() override { return (ULONG)InterlockedDecrement(&mRefs); }   // lives on the stack of main

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* outCount) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Callers have to use the vtable methods, since names are not resolved and Invoke runs
    // nothing.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // IWMPMedia
    HRESULT STDMETHODCALLTYPE get_isIdentical(IWMPMedia* inOther, VARIANT_BOOL* outSame) override;
    HRESULT STDMETHODCALLTYPE get_sourceURL(BSTR* outURL) override;
    HRESULT STDMETHODCALLTYPE get_name(BSTR* outName) override;
    // Refused, like setItemInfo, so the texts stay as the constructor took them.
    HRESULT STDMETHODCALLTYPE put_name(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_imageSourceWidth(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_imageSourceHeight(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_markerCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE getMarkerTime(LONG, double*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE getMarkerName(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_duration(double*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_durationString(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_attributeCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE getAttributeName(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE getItemInfo(BSTR inName, BSTR* outValue) override;
    HRESULT STDMETHODCALLTYPE setItemInfo(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE getItemInfoByAtom(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE isMemberOf(IWMPPlaylist*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE isReadOnlyItem(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // IWMPMedia2
    HRESULT STDMETHODCALLTYPE get_error(IWMPErrorItem**) override { return E_NOTIMPL; }
    // IWMPMedia3
    HRESULT STDMETHODCALLTYPE getAttributeCountByType(BSTR, BSTR, LONG*) override { return E_NOTIMPL; }
    // inLanguage is ignored, and index 0 is the only one accepted.
    HRESULT STDMETHODCALLTYPE getItemInfoByType(BSTR inType, BSTR inLanguage, LONG inIndex, VARIANT* outValue) override;

private:
    // Starts with the owner's own reference, so balanced AddRef and Release calls do not bring it
    // to 0.
    LONG            mRefs = 1;
    std::wstring    mTitle, mArtist, mAlbum, mSourceURL;
    StandInPicture* mPicture;   // null: the item has no picture
};
