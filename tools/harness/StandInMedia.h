// The stand-in Media Player's media item: title, artist and album as the player's
// attributes ("Title", "Artist", "WM/AlbumTitle"), the embedded picture ("WM/Picture",
// through IWMPMedia3::getItemInfoByType) and the file it plays as its source URL. Every
// other attribute is empty, as the player answers for tags a file lacks.
#pragma once

#include "StandInPicture.h"
#include "WMPObjectSkeletons.h"

class StandInMedia : public WMPMediaSkeleton {
public:
    StandInMedia(const std::wstring& inTitle, const std::wstring& inArtist, const std::wstring& inAlbum,
                 const std::wstring& inSourceURL, StandInPicture* inPicture)
        : mTitle(inTitle), mArtist(inArtist), mAlbum(inAlbum), mSourceURL(inSourceURL), mPicture(inPicture)
    {
    }
    LONG References() const { return mRefs; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inIID, void** outObject) override
    {
        return AnswerQuery(inIID, outObject, {&__uuidof(IWMPMedia), &__uuidof(IWMPMedia2), &__uuidof(IWMPMedia3)});
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&mRefs); }
    ULONG STDMETHODCALLTYPE Release() override { return (ULONG)InterlockedDecrement(&mRefs); }   // the owner's to free

    HRESULT STDMETHODCALLTYPE get_isIdentical(IWMPMedia* inOther, VARIANT_BOOL* outSame) override;
    HRESULT STDMETHODCALLTYPE get_sourceURL(BSTR* outURL) override { return GiveText(outURL, mSourceURL); }
    HRESULT STDMETHODCALLTYPE get_name(BSTR* outName) override { return GiveText(outName, mTitle); }
    HRESULT STDMETHODCALLTYPE getItemInfo(BSTR inName, BSTR* outValue) override;
    HRESULT STDMETHODCALLTYPE getItemInfoByType(BSTR inType, BSTR inLanguage, LONG inIndex, VARIANT* outValue) override;

private:
    LONG            mRefs = 1;
    std::wstring    mTitle, mArtist, mAlbum, mSourceURL;
    StandInPicture* mPicture;   // null: the item has no picture
};
