/*
 * Drives a plug-in DLL through its entry point and its registered handler, and answers what the
 * plug-in asks back. After Load, Main hands out AppProc with this object as cookie, and requests
 * made through it arrive in Answer, which logs them, runs the hook and replies from the public
 * members. A successful registration stores the handler, and which of the two registrations is
 * filled decides the message and record layout most verbs send. VisualInit then keeps the
 * plug-in's refCon, which Send passes along until Cleanup or Unload clears it.
 */
#include "FakeITunes.h"

#include <cstring>
#include <memory>

#include "DoubleLibrary.h"

// These plain records have no initialisers. The null handler in mRegistration107 matters most:
// Set() reads it to choose the 10.5 messages until the newer registration succeeds.
FakeITunes::FakeITunes()
{
    std::memset(&mRegistration, 0, sizeof(mRegistration));
    std::memset(&mRegistration107, 0, sizeof(mRegistration107));
    std::memset(&mLastInit, 0, sizeof(mLastInit));
    std::memset(&mLastInit107, 0, sizeof(mLastInit107));
    std::memset(&mLastMain, 0, sizeof(mLastMain));
}

FakeITunes::~FakeITunes()
{
    Unload();
}

// Only loads and looks up the export; the caller still has to send the entry point's init message
// through Main. When the export is missing the module stays loaded until Unload, which then skips
// the cleanup message because mMain is null.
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
    // The cleanup message runs plug-in code, so it has to go out before FreeLibrary.
    if (mMain)
        Main(kPluginCleanupMessage);
    FreeLibrary(mLib);
    mLib = nullptr;
    mMain = nullptr;
    mRefCon = nullptr;
    // The stored handlers point into the module just freed. Zeroing them also puts Set() back to
    // the 10.5 set for the next Load.
    std::memset(&mRegistration, 0, sizeof(mRegistration));
    std::memset(&mRegistration107, 0, sizeof(mRegistration107));
}

void FakeITunes::FreeWithoutCleanup()
{
    // With mMain null, Unload skips the cleanup message and still does the rest.
    mMain = nullptr;
    Unload();
}

long FakeITunes::Main(unsigned long inMessage)
{
    // The same filled record goes out whatever the message is, cleanup included.
    PluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    info.u.initMessage.majorVersion = mPlayerVersion[0];
    info.u.initMessage.minorVersion = mPlayerVersion[1];
    info.u.initMessage.appCookie = this;
    info.u.initMessage.appProc = AppProc;
    info.u.initMessage.options = 0x5EED;
    info.u.initMessage.refCon = reinterpret_cast<void*>(0x5EED0000);
    long status = mMain(inMessage, &info, nullptr);
    // The plug-in wrote into the local record, so the copy is taken after the call to keep its
    // outputs.
    mLastMain = info.u.initMessage;
    return status;
}

// The overload follows the record type and picks the matching registration. The handler is called
// without a test, so the plug-in must have registered with that set first.
long FakeITunes::Send(unsigned long inMessage, VisualPluginMessageInfo* ioInfo)
{
    return mRegistration.handler(inMessage, ioInfo, mRefCon);
}

long FakeITunes::Send(unsigned long inMessage, it107::VisualPluginMessageInfo* ioInfo)
{
    return mRegistration107.handler(inMessage, ioInfo, mRefCon);
}

long FakeITunes::SendEmpty(unsigned long inMessage)
{
    // The type of the local record selects the Send overload, so layout and handler cannot
    // disagree.
    if (Set() == kITMessageSet107) {
        it107::VisualPluginMessageInfo info;
        std::memset(&info, 0, sizeof(info));
        return Send(inMessage, &info);
    }
    VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    return Send(inMessage, &info);
}

// Fills the init record of the registered set and keeps the message as the plug-in left it, even
// when the call failed. The reference value is adopted only on status 0, so a refused init leaves
// the earlier mRefCon in place.
long FakeITunes::VisualInit(void* inRefConPreset, unsigned long inOptionsPreset)
{
    long status;
    void* refCon;
    if (Set() == kITMessageSet107) {
        it107::VisualPluginMessageInfo info;
        std::memset(&info, 0, sizeof(info));
        // A reference into the record, so after Send it shows what the plug-in wrote.
        it107::VisualPluginInitMessage& msg = info.u.initMessage;
        msg.messageMajorVersion = it107::kMessageMajorVersion;
        msg.messageMinorVersion = it107::kMessageMinorVersion;
        msg.appVersion = mAppVersion107;
        msg.appCookie = this;
        // One procedure serves both sets; Answer tells the layouts apart by the record's header.
        msg.appProc = reinterpret_cast<it107::AppProcPtr>(AppProc);
        msg.refCon = inRefConPreset;
        msg.unused = inOptionsPreset;
        status = Send(kVisualPluginInitMessage, &info);
        mLastInit107 = msg;
        refCon = msg.refCon;
    } else {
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
        status = Send(kVisualPluginInitMessage, &info);
        mLastInit = msg;
        if (status == 0)
            mInitOptions = msg.options;
        refCon = msg.refCon;
    }
    if (status == 0)
        mRefCon = refCon;
    return status;
}

// Builds a 10.5 record, so it reaches the 10.5 handler whatever Set() says; Show and Reframe check
// the set before coming here.
long FakeITunes::ShowWindow(HWND inPort, Rect inRect, bool inFullscreen, unsigned long inMessage)
{
    VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    info.u.showWindowMessage.port = inPort;
    info.u.showWindowMessage.drawRect = inRect;
    info.u.showWindowMessage.options = inFullscreen ? 1 : 0;
    return Send(inMessage, &info);
}

long FakeITunes::Show(HWND inPort, Rect inRect, bool inFullscreen)
{
    if (Set() == kITMessageSet105)
        return ShowWindow(inPort, inRect, inFullscreen);
    // The rectangle is not passed on in this set: only the view and the full-screen option are
    // filled in.
    it107::VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    info.u.activateMessage.view = inPort;
    info.u.activateMessage.options = inFullscreen ? (unsigned long)it107::kActivateFullScreen : 0ul;
    return Send(it107::kVisualPluginActivateMessage, &info);
}

long FakeITunes::Reframe(HWND inPort, Rect inRect)
{
    if (Set() == kITMessageSet105)
        return ShowWindow(inPort, inRect, false, kVisualPluginSetWindowMessage);
    // The newer message goes out all zero, so neither the port nor the rectangle reaches the
    // plug-in with it.
    return SendEmpty(it107::kVisualPluginFrameChangedMessage);
}

long FakeITunes::Hide()
{
    // SendEmpty asks Set() again for the layout, so message and record belong to the same set.
    return SendEmpty(Set() == kITMessageSet107 ? it107::kVisualPluginDeactivateMessage
                                               : kVisualPluginHideWindowMessage);
}

namespace {

// The newer records around the 10.5 ones; a whole 10.5 record becomes a whole newer one.
struct NewerRecords {
    it107::ITTrackInfo track;
    it107::ITStreamInfo stream;

    NewerRecords(const ITTrackInfo* inTrack, const ITStreamInfo* inStream)
    {
        // Whatever the newer records have beyond the 10.5 part stays zero.
        std::memset(this, 0, sizeof(*this));
        if (inTrack) {
            track.common = *inTrack;
            // Only a length equal to the full 10.5 size is raised to the newer size. Any other
            // length, such as one a test shortened on purpose, goes through unchanged.
            if (inTrack->recordLength == sizeof(ITTrackInfo))
                track.common.recordLength = sizeof(it107::ITTrackInfo);
        }
        if (inStream)
            stream.common = *inStream;
    }
};

}  // namespace

// Sends the records in the layout of the registered set. A null track or stream stays a null
// pointer in the message and is not replaced by a zeroed record.
long FakeITunes::Play(const ITTrackInfo* inTrack, const ITStreamInfo* inStream)
{
    if (Set() == kITMessageSet107) {
        std::unique_ptr<NewerRecords> records(new NewerRecords(inTrack, inStream));   // 7.8 KB: off the stack
        it107::VisualPluginMessageInfo info;
        std::memset(&info, 0, sizeof(info));
        // These pointers are good only during the call, since the records are freed when this
        // function returns.
        info.u.playMessage.trackInfo = inTrack ? &records->track : nullptr;
        info.u.playMessage.streamInfo = inStream ? &records->stream : nullptr;
        info.u.playMessage.audioFormat.sampleRate = 44100.0;
        info.u.playMessage.volume = 100;
        info.u.playMessage.bitRate = 256;
        return Send(it107::kVisualPluginPlayMessage, &info);
    }
    VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    // The message fields are not const, hence the cast. In this set the plug-in sees the caller's
    // own record and not a copy.
    info.u.playMessage.trackInfoUnicode = const_cast<ITTrackInfo*>(inTrack);
    info.u.playMessage.streamInfoUnicode = const_cast<ITStreamInfo*>(inStream);
    info.u.playMessage.volume = 100;
    info.u.playMessage.bitRate = 256;
    return Send(kVisualPluginPlayMessage, &info);
}

// Wraps the records as Play does, but sends no volume, bit rate or audio format.
long FakeITunes::ChangeTrack(const ITTrackInfo* inTrack, const ITStreamInfo* inStream)
{
    if (Set() == kITMessageSet107) {
        std::unique_ptr<NewerRecords> records(new NewerRecords(inTrack, inStream));
        it107::VisualPluginMessageInfo info;
        std::memset(&info, 0, sizeof(info));
        info.u.changeTrackMessage.trackInfo = inTrack ? &records->track : nullptr;
        info.u.changeTrackMessage.streamInfo = inStream ? &records->stream : nullptr;
        return Send(it107::kVisualPluginChangeTrackMessage, &info);
    }
    VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    info.u.changeTrackMessage.trackInfoUnicode = const_cast<ITTrackInfo*>(inTrack);
    info.u.changeTrackMessage.streamInfoUnicode = const_cast<ITStreamInfo*>(inStream);
    return Send(kVisualPluginChangeTrackMessage, &info);
}

long FakeITunes::Render(const RenderVisualData* inData)
{
    if (Set() == kITMessageSet107) {
        it107::VisualPluginMessageInfo info;
        std::memset(&info, 0, sizeof(info));
        info.u.pulseMessage.renderData = const_cast<RenderVisualData*>(inData);
        // The rate goes in and is read back after the call, so it carries over between pulses: it
        // starts at 60, and if the plug-in writes 30, the next pulse says 30.
        info.u.pulseMessage.newPulseRateInHz = mPulseRate;
        long status = Send(it107::kVisualPluginPulseMessage, &info);
        mPulseRate = info.u.pulseMessage.newPulseRateInHz;
        return status;
    }
    VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    info.u.renderMessage.renderData = const_cast<RenderVisualData*>(inData);
    return Send(kVisualPluginRenderMessage, &info);
}

long FakeITunes::Idle()
{
    // A pulse without data still goes through Render, so the plug-in can change mPulseRate here
    // too.
    if (Set() == kITMessageSet107)
        return Render(nullptr);
    return SendEmpty(kVisualPluginIdleMessage);
}

long FakeITunes::Repaint()
{
    return SendEmpty(Set() == kITMessageSet107 ? it107::kVisualPluginDrawMessage : kVisualPluginUpdateMessage);
}

// Always uses the newer record and so the newer handler; the plug-in must have registered with
// that set.
long FakeITunes::CoverArt(const void* inBytes, unsigned long inSize, unsigned long inFormat)
{
    it107::VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    info.u.coverArtMessage.coverArt = inBytes;
    info.u.coverArtMessage.coverArtSize = inSize;
    info.u.coverArtMessage.coverArtFormat = inFormat;
    return Send(it107::kVisualPluginCoverArtMessage, &info);
}

// Always uses the 10.5 record and handler.
long FakeITunes::Event(EventRecord* inEvent)
{
    VisualPluginMessageInfo info;
    std::memset(&info, 0, sizeof(info));
    info.u.eventMessage.event = inEvent;
    return Send(kVisualPluginEventMessage, &info);
}

long FakeITunes::Cleanup()
{
    long status = SendEmpty(kVisualPluginCleanupMessage);
    // Forgotten whatever the status was. The registration stays, so VisualInit can follow without
    // loading again.
    mRefCon = nullptr;
    return status;
}

// Selector 0 means no filter. The entries are copies and outlive ClearCalls, but pointers inside
// their messages still refer to the plug-in's memory; only the bytes in data are held by the
// entry.
std::vector<FakePlayerCall> FakeITunes::Calls(unsigned long inSelector) const
{
    std::vector<FakePlayerCall> out;
    for (const FakePlayerCall& call : mCalls)
        if (inSelector == 0 || call.selector == inSelector)
            out.push_back(call);
    return out;
}

// A static function can be handed out as a plain pointer; the cookie, set by Main and VisualInit,
// leads back to the object.
long IT_CDECL FakeITunes::AppProc(void* inAppCookie, unsigned long inSelector, PlayerMessageInfo* ioInfo)
{
    FakeITunes* self = static_cast<FakeITunes*>(inAppCookie);
    return self->Answer(inSelector, ioInfo);
}

// Works in a fixed order: copy the request, log it, run the hook, then answer. The logged record
// therefore shows the inputs before an answer is written into it.
long FakeITunes::Answer(unsigned long inSelector, PlayerMessageInfo* ioInfo)
{
    FakePlayerCall call;
    call.cookie = this;
    call.selector = inSelector;
    // The record's own header says which layout it has.
    call.newerSet = ioInfo->messageInfoSize == sizeof(it107::PlayerMessageInfo) &&
                    ioInfo->messageMinorVersion == it107::kMessageMinorVersion;
    it107::PlayerMessageInfo* info107 = reinterpret_cast<it107::PlayerMessageInfo*>(ioInfo);
    std::memset(&call.info, 0, sizeof(call.info));
    std::memset(&call.info107, 0, sizeof(call.info107));
    // Copies by the layout found, because the two records may differ in size.
    if (call.newerSet)
        std::memcpy(&call.info107, info107, sizeof(call.info107));
    else
        std::memcpy(&call.info, ioInfo, sizeof(call.info));
    // The union's place in the layout found, so the plug-in data messages below need one piece of
    // code for both sets.
    void* body = call.newerSet ? (void*)&info107->u : (void*)&ioInfo->u;
    if (inSelector == kPlayerSetPluginDataMessage) {
        const PlayerSetPluginDataMessage& msg = *static_cast<PlayerSetPluginDataMessage*>(body);
        if (msg.dataPtr) {
            // The bytes are copied now because the plug-in may release its buffer once the request
            // returns.
            const unsigned char* p = static_cast<const unsigned char*>(msg.dataPtr);
            call.data.assign(p, p + msg.dataSize);
        }
    }
    // Logged before the hook runs, so requests made from inside the hook come after this one in
    // the log.
    mCalls.push_back(call);
    // The hook may still change the scripted members, and the answer below uses the new values.
    if (mOnRequest)
        mOnRequest(this, inSelector);

    switch (inSelector) {
        case kPlayerRegisterVisualPluginMessage:
            // A scripted refusal stores nothing, so the handler stays as it was.
            if (mRegisterStatus == 0)
                mRegistration = ioInfo->u.registerVisualPluginMessage;
            return mRegisterStatus;
        case it107::kPlayerRegisterVisualPluginMessage:
            // This message exists only in the newer layout; a record with another header is
            // refused but still logged.
            if (!call.newerSet)
                return kITParamErr;
            if (mRegisterViewStatus == 0)
                mRegistration107 = info107->u.registerVisualPluginMessage;
            return mRegisterViewStatus;
        case kPlayerGetPluginDataMessage: {
            PlayerGetPluginDataMessage& msg = *static_cast<PlayerGetPluginDataMessage*>(body);
            // Copies what fits and reports that count unless a size is scripted. With 100 bytes
            // stored and a buffer of 64, 64 are copied and reported; with mGetDataReportedSize at
            // 500 the plug-in is told 500 although only 64 were copied.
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
        case it107::kPlayerRequestCurrentTrackCoverArtMessage:
            return mRequestArtStatus;
        case kPlayerSetFullScreenMessage:
            return mFullScreenStatus;
        case kPlayerSetFullScreenOptionsMessage:
            return mFullScreenOptionsStatus;
        default:
            // Selectors not handled above are refused, yet they are in the log.
            return kITUnimpErr;
    }
}

// Element 0 holds the length and the text starts at element 1, so "Abc" is stored as 3, A, b, c.
// Longer text is cut to 255 characters, and null gives length 0. The field is an array reference,
// so sizeof clears all of it.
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
    // The full 10.5 length, which is the value NewerRecords recognises and raises for the newer
    // set.
    track.recordLength = sizeof(track);
    FakeSetText(track.name, inName);
    FakeSetText(track.artist, inArtist);
    FakeSetText(track.album, inAlbum);
    FakeSetText(track.fileName, inFileName);
    return track;
}

// Fields other than the three texts stay zero.
ITStreamInfo FakeStream(const wchar_t* inTitle, const wchar_t* inURL, const wchar_t* inMessage)
{
    ITStreamInfo stream;
    std::memset(&stream, 0, sizeof(stream));
    FakeSetText(stream.streamTitle, inTitle);
    FakeSetText(stream.streamURL, inURL);
    FakeSetText(stream.streamMessage, inMessage);
    return stream;
}
