#include "FakeITunes.h"

#include <cstring>

#include "DoubleLibrary.h"

FakeITunes::FakeITunes()
{
    std::memset(&mRegistration, 0, sizeof(mRegistration));
    std::memset(&mLastInit, 0, sizeof(mLastInit));
    std::memset(&mLastMain, 0, sizeof(mLastMain));
}

FakeITunes::~FakeITunes()
{
    Unload();
}

bool FakeITunes::Load(const char* inBuildPath)
{
    Unload();
    mLib = LoadLibraryW(doubles::NativePath(inBuildPath).c_str());
    if (!mLib)
        return false;
    mMain = reinterpret_cast<long(IT_CDECL*)(unsigned long, PluginMessageInfo*, void*)>(
        reinterpret_cast<void*>(GetProcAddress(mLib, "iTunesPluginMain")));
    return mMain != nullptr;
}

void FakeITunes::Unload()
{
    if (!mLib)
        return;
    if (mMain)
        Main(kPluginCleanupMessage);
    FreeLibrary(mLib);
    mLib = nullptr;
    mMain = nullptr;
    mRefCon = nullptr;
    std::memset(&mRegistration, 0, sizeof(mRegistration));
}

void FakeITunes::FreeWithoutCleanup()
{
    mMain = nullptr;
    Unload();
}

long FakeITunes::Main(unsigned long inMessage)
{
    PluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    info.u.initMessage.majorVersion = kITMessageMajorVersion;
    info.u.initMessage.minorVersion = kITMessageMinorVersion;
    info.u.initMessage.appCookie = this;
    info.u.initMessage.appProc = AppProc;
    info.u.initMessage.options = 0x5EED;
    info.u.initMessage.refCon = reinterpret_cast<void*>(0x5EED0000);
    long status = mMain(inMessage, &info, nullptr);
    mLastMain = info.u.initMessage;
    return status;
}

long FakeITunes::Send(unsigned long inMessage, VisualPluginMessageInfo* ioInfo)
{
    return mRegistration.handler(inMessage, ioInfo, mRefCon);
}

long FakeITunes::SendEmpty(unsigned long inMessage)
{
    VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    return Send(inMessage, &info);
}

long FakeITunes::VisualInit(void* inRefConPreset, unsigned long inOptionsPreset)
{
    VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    VisualPluginInitMessage& msg = info.u.initMessage;
    msg.messageMajorVersion = kITMessageMajorVersion;
    msg.messageMinorVersion = kITMessageMinorVersion;
    msg.appVersion = mAppVersion;
    msg.appCookie = this;
    msg.appProc = AppProc;
    msg.refCon = inRefConPreset;
    msg.options = inOptionsPreset;
    long status = Send(kVisualPluginInitMessage, &info);
    mLastInit = msg;
    if (status == 0) {
        mRefCon = msg.refCon;
        mInitOptions = msg.options;
    }
    return status;
}

long FakeITunes::ShowWindow(HWND inPort, Rect inRect, bool inFullscreen, unsigned long inMessage)
{
    VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    info.u.showWindowMessage.port = inPort;
    info.u.showWindowMessage.drawRect = inRect;
    info.u.showWindowMessage.options = inFullscreen ? 1 : 0;
    return Send(inMessage, &info);
}

long FakeITunes::Play(const ITTrackInfo* inTrack, const ITStreamInfo* inStream)
{
    VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    info.u.playMessage.trackInfoUnicode = const_cast<ITTrackInfo*>(inTrack);
    info.u.playMessage.streamInfoUnicode = const_cast<ITStreamInfo*>(inStream);
    info.u.playMessage.volume = 100;
    info.u.playMessage.bitRate = 256;
    return Send(kVisualPluginPlayMessage, &info);
}

long FakeITunes::ChangeTrack(const ITTrackInfo* inTrack, const ITStreamInfo* inStream)
{
    VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    info.u.changeTrackMessage.trackInfoUnicode = const_cast<ITTrackInfo*>(inTrack);
    info.u.changeTrackMessage.streamInfoUnicode = const_cast<ITStreamInfo*>(inStream);
    return Send(kVisualPluginChangeTrackMessage, &info);
}

long FakeITunes::Render(const RenderVisualData* inData)
{
    VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    info.u.renderMessage.renderData = const_cast<RenderVisualData*>(inData);
    return Send(kVisualPluginRenderMessage, &info);
}

long FakeITunes::Event(EventRecord* inEvent)
{
    VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    info.u.eventMessage.event = inEvent;
    return Send(kVisualPluginEventMessage, &info);
}

long FakeITunes::Cleanup()
{
    VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    long status = Send(kVisualPluginCleanupMessage, &info);
    mRefCon = nullptr;
    return status;
}

std::vector<FakePlayerCall> FakeITunes::Calls(unsigned long inSelector) const
{
    std::vector<FakePlayerCall> out;
    for (const FakePlayerCall& call : mCalls)
        if (inSelector == 0 || call.selector == inSelector)
            out.push_back(call);
    return out;
}

long IT_CDECL FakeITunes::AppProc(void* inAppCookie, unsigned long inSelector, PlayerMessageInfo* ioInfo)
{
    FakeITunes* self = static_cast<FakeITunes*>(inAppCookie);
    return self->Answer(inSelector, ioInfo);
}

long FakeITunes::Answer(unsigned long inSelector, PlayerMessageInfo* ioInfo)
{
    FakePlayerCall call;
    call.cookie = this;
    call.selector = inSelector;
    std::memcpy(&call.info, ioInfo, sizeof(call.info));
    if (inSelector == kPlayerSetPluginDataMessage && ioInfo->u.setPluginDataMessage.dataPtr) {
        const unsigned char* p = static_cast<const unsigned char*>(ioInfo->u.setPluginDataMessage.dataPtr);
        call.data.assign(p, p + ioInfo->u.setPluginDataMessage.dataSize);
    }
    mCalls.push_back(call);
    if (mOnRequest)
        mOnRequest(this, inSelector);

    switch (inSelector) {
        case kPlayerRegisterVisualPluginMessage:
            if (mRegisterStatus == 0)
                mRegistration = ioInfo->u.registerVisualPluginMessage;
            return mRegisterStatus;
        case kPlayerGetPluginDataMessage: {
            PlayerGetPluginDataMessage& msg = ioInfo->u.getPluginDataMessage;
            size_t n = mStoredData.size();
            if (n > msg.dataBufferSize)
                n = msg.dataBufferSize;
            if (msg.dataPtr && n)
                std::memcpy(msg.dataPtr, mStoredData.data(), n);
            msg.dataSize = mGetDataReportedSize >= 0 ? (unsigned long)mGetDataReportedSize : (unsigned long)n;
            return mGetDataStatus;
        }
        case kPlayerSetPluginDataMessage:
            return mSetDataStatus;
        case kPlayerGetCurrentTrackCoverArtMessage:
            ioInfo->u.getCurrentTrackCoverArtMessage.coverArt = mCoverArt;
            ioInfo->u.getCurrentTrackCoverArtMessage.coverArtFormat = mCoverArtFormat;
            return mCoverArtStatus;
        case kPlayerSetFullScreenMessage:
            return mFullScreenStatus;
        case kPlayerSetFullScreenOptionsMessage:
            return mFullScreenOptionsStatus;
        default:
            return kITUnimpErr;
    }
}

void FakeSetText(ITUniStr255& outField, const wchar_t* inText)
{
    std::memset(outField, 0, sizeof(outField));
    size_t len = inText ? wcslen(inText) : 0;
    if (len > 255)
        len = 255;
    outField[0] = (wchar_t)len;
    if (len)
        std::memcpy(outField + 1, inText, len * sizeof(wchar_t));
}

ITTrackInfo FakeTrack(const wchar_t* inName, const wchar_t* inArtist, const wchar_t* inAlbum,
                      const wchar_t* inFileName)
{
    ITTrackInfo track;
    std::memset(&track, 0, sizeof(track));
    track.recordLength = sizeof(track);
    FakeSetText(track.name, inName);
    FakeSetText(track.artist, inArtist);
    FakeSetText(track.album, inAlbum);
    FakeSetText(track.fileName, inFileName);
    return track;
}

ITStreamInfo FakeStream(const wchar_t* inTitle, const wchar_t* inURL, const wchar_t* inMessage)
{
    ITStreamInfo stream;
    std::memset(&stream, 0, sizeof(stream));
    FakeSetText(stream.streamTitle, inTitle);
    FakeSetText(stream.streamURL, inURL);
    FakeSetText(stream.streamMessage, inMessage);
    return stream;
}
