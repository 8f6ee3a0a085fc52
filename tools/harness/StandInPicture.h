// The embedded picture of the stand-in Media Player's item ("WM/Picture"): it tells where
// the picture's bytes are, as a file:/// URL of a local file, the way the player serves
// an item's picture.
#pragma once

#include "WMPObjectSkeletons.h"
#include "WMPPublishedIDs.h"

class StandInPicture : public WMPPictureSkeleton {
public:
    StandInPicture(const std::wstring& inURL, const std::wstring& inMimeType) : mURL(inURL), mMimeType(inMimeType) {}
    LONG References() const { return mRefs; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inIID, void** outObject) override
    {
        return AnswerQuery(inIID, outObject, {&kWMPIID_IWMPMetadataPicture});
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&mRefs); }
    ULONG STDMETHODCALLTYPE Release() override { return (ULONG)InterlockedDecrement(&mRefs); }   // owned by the item

    HRESULT STDMETHODCALLTYPE get_mimeType(BSTR* outText) override { return GiveText(outText, mMimeType); }
    HRESULT STDMETHODCALLTYPE get_pictureType(BSTR* outText) override { return GiveText(outText, L"Front Cover"); }
    HRESULT STDMETHODCALLTYPE get_description(BSTR* outText) override { return GiveText(outText, L""); }
    HRESULT STDMETHODCALLTYPE get_URL(BSTR* outText) override { return GiveText(outText, mURL); }

    // file:///C:/folder/name.png for a Windows path.
    static std::wstring FileURL(const std::wstring& inNativePath);

private:
    LONG         mRefs = 1;
    std::wstring mURL;
    std::wstring mMimeType;
};
