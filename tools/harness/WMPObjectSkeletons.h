// The player's objects that a plug-in is handed (core, media item, embedded picture) with
// nothing answered: every method E_NOTIMPL, IDispatch without type information. A
// stand-in player or a test's fake derives from one and answers only what it serves;
// its references are its own (IUnknown stays to the derived object).
#pragma once

#include <windows.h>
#include <wmp.h>

#include <initializer_list>
#include <string>

#include "WMPInterfaces.h"

// IDispatch with no type information, on top of an interface derived from it.
template <class Interface>
class WMPDispatchSkeleton : public Interface {
public:
    // A count of zero tells an automation client that there is no type information to ask for, in
    // agreement with the refusal in GetTypeInfo.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* outCount) override
    {
        if (outCount == nullptr)
            return E_POINTER;
        *outCount = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // No name gets a dispatch identifier, and the identifier array is left unwritten, so a caller
    // has to look at the result before it reads the array.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Late-bound calls end here. The object can be used only through the methods of its interface,
    // called directly.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

protected:
    // QueryInterface's answer: this object, with a reference more, for IUnknown,
    // IDispatch and each of inIIDs; E_NOINTERFACE for anything else.
    HRESULT AnswerQuery(REFIID inIID, void** outObject, std::initializer_list<const IID*> inIIDs)
    {
        // Only a null outObject is refused without writing anything; from here on the caller's
        // pointer is cleared first, so a refusal leaves null in it.
        if (outObject == nullptr)
            return E_POINTER;
        *outObject = nullptr;
        bool known = IsEqualIID(inIID, IID_IUnknown) || IsEqualIID(inIID, IID_IDispatch);
        // Identifiers are compared by value, so a caller's own copy of one matches as well as the
        // copy listed here.
        for (const IID* iid : inIIDs)
            known = known || IsEqualIID(inIID, *iid);
        if (!known)
            return E_NOINTERFACE;
        *outObject = static_cast<Interface*>(this);
        // The count belongs to the derived object, whose AddRef this reaches as a virtual call.
        // The explicit this is needed because the base class is a template parameter, where a bare
        // name would not be looked up.
        this->AddRef();
        return S_OK;
    }

    // A text answer as a new string the caller frees.
    static HRESULT GiveText(BSTR* outText, const std::wstring& inText)
    {
        // Checked before the allocation, so that no string is made that nobody could free.
        if (outText == nullptr)
            return E_POINTER;
        *outText = SysAllocStringLen(inText.data(), (UINT)inText.size());
        // Empty text still gives an allocated string of length zero, so null here means that
        // memory ran out and not that the text was empty.
        return *outText != nullptr ? S_OK : E_OUTOFMEMORY;
    }
};

// A derived class still has to supply QueryInterface, AddRef and Release; without them it stays
// abstract and cannot be created.
class WMPCoreSkeleton : public WMPDispatchSkeleton<IWMPCore> {
public:
    // Like the other refusals, this leaves its out parameter as it was, so a caller that ignores
    // the result reads whatever it had put there.
    HRESULT STDMETHODCALLTYPE get_playState(WMPPlayState*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE close() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_URL(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_URL(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_openState(WMPOpenState*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_controls(IWMPControls**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_settings(IWMPSettings**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_currentMedia(IWMPMedia**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_currentMedia(IWMPMedia*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_mediaCollection(IWMPMediaCollection**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_playlistCollection(IWMPPlaylistCollection**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_versionInfo(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE launchURL(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_network(IWMPNetwork**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_currentPlaylist(IWMPPlaylist**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_currentPlaylist(IWMPPlaylist*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_cdromCollection(IWMPCdromCollection**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_closedCaption(IWMPClosedCaption**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_isOnline(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Error(IWMPError**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_status(BSTR*) override { return E_NOTIMPL; }
};

// IWMPMedia3 extends IWMPMedia2, which extends IWMPMedia, so deriving from the last one lets a
// single object answer for all three.
class WMPMediaSkeleton : public WMPDispatchSkeleton<IWMPMedia3> {
public:
    // IWMPMedia
    HRESULT STDMETHODCALLTYPE get_isIdentical(IWMPMedia*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_sourceURL(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_name(BSTR*) override { return E_NOTIMPL; }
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
    // Text attributes asked for by name come through here and typed ones through
    // getItemInfoByType; neither forwards to the other, so an item that serves both kinds
    // overrides both.
    HRESULT STDMETHODCALLTYPE getItemInfo(BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE setItemInfo(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE getItemInfoByAtom(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE isMemberOf(IWMPPlaylist*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE isReadOnlyItem(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // IWMPMedia2
    HRESULT STDMETHODCALLTYPE get_error(IWMPErrorItem**) override { return E_NOTIMPL; }
    // IWMPMedia3
    HRESULT STDMETHODCALLTYPE getAttributeCountByType(BSTR, BSTR, LONG*) override { return E_NOTIMPL; }
    // The variant is not even initialised here, so an override that may refuse after this point
    // should set it up itself, as StandInMedia does.
    HRESULT STDMETHODCALLTYPE getItemInfoByType(BSTR, BSTR, LONG, VARIANT*) override { return E_NOTIMPL; }
};

// Carries the four texts of a picture; the picture's bytes are not among them, only a URL that
// leads to them.
class WMPPictureSkeleton : public WMPDispatchSkeleton<IWMPMetadataPicture> {
public:
    HRESULT STDMETHODCALLTYPE get_mimeType(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_pictureType(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_description(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_URL(BSTR*) override { return E_NOTIMPL; }
};
