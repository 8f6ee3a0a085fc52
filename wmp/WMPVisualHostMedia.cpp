// WMPVisualHost: the track record and cover art of a new media item. The picture comes
// from the item itself ("WM/Picture") or from an album-art file beside it; the texts
// from the item's attributes. Everything the player hands out is released here.
#include "WMPVisualHost.h"

#include <initializer_list>
#include <string.h>

#include "BFError.h"
#include "BFFile.h"
#include "URLDownload.h"

namespace {

// Album-art file names beside the item, in the order tried: before + identifier + after,
// or the fixed name alone.
struct AlbumArtName {
    const char* before;
    bool        withID;
    const char* after;
};
const AlbumArtName kAlbumArtNames[] = {
    { "AlbumArt_", true, "_Large.jpg" },
    { "AlbumArt_", true, ".jpg" },
    { "Folder.jpg", false, "" },
    { "Folder.png", false, "" },
    { "Folder.bmp", false, "" },
    { "AlbumArt_", true, "_Small.jpg" },
};

const long kMaxTextUnits = kBFTrackTextUnits - 1;

// The identifier comes from the file's tags: one that could name a file outside the
// item's folder (a separator, a drive colon, "..") is not used in a file name.
bool UsableCollectionID(const UtilStr& inID)
{
    const char* s = inID.CStr();
    for (long i = 0; i < inID.Length(); ++i) {
        if (s[i] == '\\' || s[i] == '/' || s[i] == ':')
            return false;
        if (s[i] == '.' && i + 1 < inID.Length() && s[i + 1] == '.')
            return false;
    }
    return true;
}

// Reads one text attribute into a record field (at most 255 units and a 0); true when
// the field is not empty afterwards. The call's result is not looked at.
bool ReadTextAttribute(IWMPMedia* inMedia, const wchar_t* inName, wchar_t* outField)
{
    BSTR name = SysAllocString(inName);
    BSTR value = nullptr;
    if (name != nullptr)
        inMedia->getItemInfo(name, &value);
    outField[0] = 0;
    if (value != nullptr) {
        UINT len = SysStringLen(value);
        if (len > (UINT)kMaxTextUnits)
            len = (UINT)kMaxTextUnits;
        memcpy(outField, value, len * sizeof(wchar_t));
        outField[len] = 0;
    }
    SysFreeString(value);
    SysFreeString(name);
    return outField[0] != 0;
}

// Fills a field from the first attribute of the list that gives a non-empty text.
void ReadText(IWMPMedia* inMedia, std::initializer_list<const wchar_t*> inNames, wchar_t* outField)
{
    for (const wchar_t* name : inNames)
        if (ReadTextAttribute(inMedia, name, outField))
            return;
}

}  // namespace

void WMPVisualHost::NewMedia(IWMPMedia* inMedia)
{
    memset(&mTrackInfo, 0, sizeof(mTrackInfo));
    mTrackInfo.size = kBFTrackInfoSize;
    mTrackInfo.version = kBFTrackInfoVersion;
    mCoverArt.Clear();

    if (inMedia != nullptr) {
        LoadEmbeddedPicture(inMedia);
        if (mCoverArt.Length() == 0)
            LoadAlbumArtFiles(inMedia);
        ReadText(inMedia, { L"Title" }, mTrackInfo.title);
        ReadText(inMedia, { L"Artist", L"WM/AlbumArtist", L"WM/Composer" }, mTrackInfo.artist);
        ReadText(inMedia, { L"WM/AlbumTitle", L"WM/OriginalAlbumTitle" }, mTrackInfo.album);
    }
    SendTrackInfo();
}

void WMPVisualHost::LoadEmbeddedPicture(IWMPMedia* inMedia)
{
    IWMPMedia3* media3 = nullptr;
    if (FAILED(inMedia->QueryInterface(IID_IWMPMedia3, reinterpret_cast<void**>(&media3))) || media3 == nullptr)
        return;

    BSTR type = SysAllocString(L"WM/Picture");
    BSTR language = SysAllocString(L"");
    VARIANT value;
    VariantInit(&value);
    if (type != nullptr && language != nullptr && media3->getItemInfoByType(type, language, 0, &value) == S_OK &&
        value.vt == VT_DISPATCH && value.pdispVal != nullptr) {
        IWMPMetadataPicture* picture = nullptr;
        if (SUCCEEDED(value.pdispVal->QueryInterface(IID_IWMPMetadataPicture, reinterpret_cast<void**>(&picture))) &&
            picture != nullptr) {
            BSTR url = nullptr;
            if (picture->get_URL(&url) == S_OK && url != nullptr) {
                BFFileSpec location;
                location.AssignAbsolutePath(url, (long)SysStringLen(url));
                LoadCoverArt(location);
            }
            SysFreeString(url);
            picture->Release();
        }
    }
    VariantClear(&value);
    SysFreeString(language);
    SysFreeString(type);
    media3->Release();
}

void WMPVisualHost::LoadAlbumArtFiles(IWMPMedia* inMedia)
{
    BSTR idName = SysAllocString(L"WM/WMCollectionID");
    BSTR id = nullptr;
    BSTR source = nullptr;
    if (idName != nullptr && inMedia->getItemInfo(idName, &id) == S_OK && id != nullptr) {
        UtilStr collectionID;
        collectionID.AppendUTF16(id, (long)SysStringLen(id));
        if (inMedia->get_sourceURL(&source) == S_OK && source != nullptr && collectionID.Length() > 2 &&
            UsableCollectionID(collectionID)) {
            BFFileSpec item;
            item.AssignAbsolutePath(source, (long)SysStringLen(source));
            // A location without a folder part (a URL, a bare name) would make every
            // name a file of the player's current directory: nothing is tried.
            if (item.Path().FindPrevInstanceOf(item.Path().Length(), '\\') > 0) {
                for (const AlbumArtName& pattern : kAlbumArtNames) {
                    UtilStr name(pattern.before);
                    if (pattern.withID) {
                        name.Append(collectionID.CStr(), collectionID.Length());
                        name.Append(pattern.after);
                    }
                    BFFileSpec candidate;
                    candidate.Assign(item);
                    candidate.ReplaceName(name);
                    if (LoadCoverArt(candidate) == 0)
                        break;
                }
            }
        }
    }
    SysFreeString(source);
    SysFreeString(id);
    SysFreeString(idName);
}

void WMPVisualHost::SendTrackInfo()
{
    if (mInstance == nullptr)
        return;
    if (BFVisualAPI* api = GetAPI())
        api->CommandFcn(mInstance, kBFMsg_Track, reinterpret_cast<intptr_t>(&mTrackInfo), 0);
}

long WMPVisualHost::LoadCoverArt(const BFFileSpec& inLocation)
{
    mCoverArt.Clear();
    UtilStr path;
    inLocation.GetNativePathname(&path);
    if (BFFileSpec::GetProtocolLen(path.CStr(), path.Length()) > 0)
        return DownloadURL(path, &mCoverArt);
    return BFFile::ReadFile(inLocation, &mCoverArt, kBFMaxDownloadBytes);
}
