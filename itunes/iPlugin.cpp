// iPlugin: life, frame pacing, sound data, track text and cover art.
#include "iPlugin.h"

#include <cstring>

#include "BFError.h"
#include "BFQuickTime.h"
#include "BFSoundData.h"
#include "BFTime.h"
#include "iTunesPlayerOps.h"

iPlugin* iPlugin::sPlugin = nullptr;
WNDPROC iPlugin::sPrevWndProc = nullptr;
HWND iPlugin::sSubclassedWind = nullptr;

namespace {

const long kWaveformSamples = 256;   // two input bytes per channel make one sample
const long kSpectrumBins = 512;
const float kWaveformFactor = 0.0021f;
const double kSpectrumScale = 0.5;   // the two channels' mean
const long kTrackNotifyGapMS = 2000;
const long kClockBackMS = 60000;

// The characters of a length-prefixed text field; a count above 255 cannot be right
// and is cut so that nothing past the field is read.
long TextLength(const ITUniStr255& inText)
{
    unsigned long len = (unsigned short)inText[0];
    return len > 255 ? 255 : (long)len;
}

const wchar_t* TextChars(const ITUniStr255& inText)
{
    return inText + 1;
}

void AssignText(UtilStr& outStr, const ITUniStr255* inText)
{
    outStr.Clear(0);
    if (inText)
        outStr.AppendUTF16(TextChars(*inText), TextLength(*inText));
}

bool SameText(const UtilStr& inA, const UtilStr& inB)
{
    return UtilStr::compare(inA.CStr(), inA.Length(), inB.CStr(), inB.Length(), true) == 0;
}

}  // namespace

iPlugin::iPlugin()
    : mAppCookie(nullptr),
      mAppProc(nullptr),
      mMessageSet(kITMessageSet105),
      mLastRenderTime(0),
      mWaveform0(nullptr),
      mWaveform1(nullptr),
      mSpectrum0(nullptr),
      mSpectrum1(nullptr),
      mHasLastTrackInfo(false),
      mHasLastStreamInfo(false),
      mLastTrackNotify(0),
      mLentCoverArt(nullptr),
      mArtAskedSinceTrack(false),
      mView(nullptr),
      mViewFullscreen(false),
      mDisplayModes(bf_OrderNotImportant),
      mDisplayID(kiPluginNoDisplay),
      mLastDisplayCheck(kiPluginNoDisplay)
{
    sPlugin = this;
    std::memset(&mRenderData, 0, sizeof(mRenderData));
    std::memset(&mPrefs, 0, sizeof(mPrefs));
    std::memset(&mLastTrackInfo, 0, sizeof(mLastTrackInfo));
    std::memset(&mLastStreamInfo, 0, sizeof(mLastStreamInfo));
}

iPlugin::~iPlugin()
{
    // The port window must not keep running our procedure once this library may go,
    // also when output was stopped ("hide") and mOutputWind no longer names it.
    RestoreWndProc(sSubclassedWind);
    EndEngine();
    if (sPlugin == this)
        sPlugin = nullptr;
}

void iPlugin::EndEngine()
{
    iPlugin::ReleaseInstance();
    SpecifyEngine(nullptr);
    mEngineSession.EndSession();
}

void iPlugin::ReleaseInstance()
{
    mNewTitle.Clear(0);
    mNewArtist.Clear(0);
    mNewAlbum.Clear(0);
    mCurTitle.Clear(0);
    mCurArtist.Clear(0);
    mCurAlbum.Clear(0);
    BFVisualHost::ReleaseInstance();
    // An instance that is gone can give nothing back: a picture still lent is freed.
    GiveBackCoverArt();
    mCoverArt.EndLoan();
}

void iPlugin::RenderMyFrame(const RenderVisualData* inData)
{
    if (!mWindowOutput || !mInstance)
        return;

    long elapsed = (long)(BFGetTimeMS() - (unsigned long)mLastRenderTime);
    if (elapsed >= 0 && elapsed < mFrameDelay) {
        if (mPlayState == kBFPlayState_Playing && inData)
            std::memcpy(&mRenderData, inData, sizeof(mRenderData));
        return;
    }

    if (mPlayState == kBFPlayState_Playing) {
        const RenderVisualData* data = inData ? inData : &mRenderData;
        mWaveform0 = data->waveformData[0];
        mWaveform1 = data->waveformData[1];
        mSpectrum0 = data->spectrumData[0];
        mSpectrum1 = data->spectrumData[1];
    } else {
        mWaveform0 = mWaveform1 = mSpectrum0 = mSpectrum1 = nullptr;
    }

    RenderFrame();
    // The block is the player's and may be gone after this message: a "GetS" between
    // frames must find nothing to read.
    mWaveform0 = mWaveform1 = mSpectrum0 = mSpectrum1 = nullptr;
    mLastRenderTime = (long)BFGetTimeMS();
}

long iPlugin::GetSoundData(BF_GetSoundData_Params* ioParams)
{
    if (!ioParams)
        return kBFErrBadParam;

    // Waveform: both channels and two neighbouring samples mixed into one value.
    const unsigned char* w0 = mWaveform0;
    const unsigned char* w1 = mWaveform1;
    BFFillWaveform(*ioParams, (w0 && w1) ? kWaveformSamples : 0, ioParams->waveformScale * kWaveformFactor,
                   [w0, w1](long i) {
                       return (long)w0[2 * i] + w0[2 * i + 1] + w1[2 * i] + w1[2 * i + 1] - 512;
                   });

    // Spectrum: the mean of both channels over binsPerValue bins per value.
    const unsigned char* s0 = mSpectrum0;
    const unsigned char* s1 = mSpectrum1;
    BFFillSpectrum(*ioParams, (s0 && s1) ? kSpectrumBins : 0, kSpectrumScale,
                   [s0, s1](long i) { return (long)s0[i] + s1[i]; });
    return 0;
}

void iPlugin::ForgetTrackInfo()
{
    mHasLastTrackInfo = false;
    mHasLastStreamInfo = false;
}

void iPlugin::ChangeTrack(const ITTrackInfo* inTrack, const ITStreamInfo* inStream, bool inForce)
{
    if (inTrack || inStream) {
        mHasLastTrackInfo = inTrack != nullptr;
        if (inTrack) {
            // Later players append fields; take what both sides know, never more than
            // the player filled.
            unsigned long len = inTrack->recordLength;
            if (len > sizeof(ITTrackInfo))
                len = sizeof(ITTrackInfo);
            std::memset(&mLastTrackInfo, 0, sizeof(mLastTrackInfo));
            std::memcpy(&mLastTrackInfo, inTrack, len);
        }
        mHasLastStreamInfo = inStream != nullptr;
        if (inStream)
            std::memcpy(&mLastStreamInfo, inStream, sizeof(mLastStreamInfo));
    }

    const ITTrackInfo* track = mHasLastTrackInfo ? &mLastTrackInfo : nullptr;
    const ITStreamInfo* stream = mHasLastStreamInfo ? &mLastStreamInfo : nullptr;

    if (track || stream) {
        const ITUniStr255* title = nullptr;
        const ITUniStr255* artist = nullptr;
        const ITUniStr255* album = nullptr;
        if (stream && (TextLength(stream->streamURL) > 0 || TextLength(stream->streamTitle) > 0)) {
            title = &stream->streamTitle;
            if (track && TextLength(track->name) > 0)
                album = &track->name;
            else if (TextLength(stream->streamURL) > 0)
                album = &stream->streamURL;
            else
                album = &stream->streamMessage;
        } else if (track) {
            title = TextLength(track->name) > 0 ? &track->name : &track->fileName;
            artist = &track->artist;
            album = &track->album;
        }
        AssignText(mNewTitle, title);
        AssignText(mNewArtist, artist);
        AssignText(mNewAlbum, album);
    }

    if (mNewTitle.Length() > 0 && SameText(mNewTitle, mCurTitle) && SameText(mNewArtist, mCurArtist) &&
        SameText(mNewAlbum, mCurAlbum))
        return;
    if (!mInstance)
        return;

    mCurTitle.Assign(mNewTitle);
    mCurArtist.Assign(mNewArtist);
    mCurAlbum.Assign(mNewAlbum);

    long now = (long)BFGetTimeMS();
    if (mLastTrackNotify > now)
        mLastTrackNotify = (long)((unsigned long)now - kClockBackMS);
    if (mCurTitle.Length() == 0)
        return;

    long due = (long)((unsigned long)mLastTrackNotify + kTrackNotifyGapMS);
    if (due < now || inForce) {
        OnNewTrack(mCurTitle, mCurArtist, mCurAlbum, 0);
        mLastTrackNotify = now;
        mArtAskedSinceTrack = false;
    }
}

long iPlugin::GetCoverArt(BFImageRef* outImage)
{
    if (!outImage)
        return kBFErrBadParam;
    if (mMessageSet == kITMessageSet107) {
        mArtAskedSinceTrack = true;
        return mCoverArt.Lend(outImage);
    }

    // One picture is lent at a time. Asked again before it came back, the engine gets
    // the same loan again: the first handle stays the one to give back, and the data
    // it may still be reading stays valid.
    if (mLentCoverArt) {
        outImage->kind = kBFImage_FileBytes;
        outImage->hostRef = mLentCoverArt;
        outImage->data = *mLentCoverArt;
        outImage->size = BFQuickTime::GetHandleSize(mLentCoverArt);
        return 0;
    }

    Handle handle = nullptr;
    ITOSType format = 0;
    long status = PlayerGetCurrentTrackCoverArt(mAppCookie, mAppProc, &handle, &format);
    outImage->hostRef = handle;
    if (status != 0 || !handle)
        return kBFErrFileNotFound;
    // Without the media library the handle cannot be locked or read: no cover art.
    if (!BFQuickTime::Available())
        return kBFErrFileNotFound;

    BFQuickTime::HLock(handle);
    mLentCoverArt = handle;
    outImage->kind = kBFImage_FileBytes;
    outImage->data = *handle;
    outImage->size = BFQuickTime::GetHandleSize(handle);
    return 0;
}

long iPlugin::ReleaseCoverArt(BFImageRef* ioImage)
{
    if (mMessageSet == kITMessageSet107)
        return mCoverArt.GiveBack(ioImage);
    // Only the handle that is out, and only once: a copy of the record given back
    // again, or a handle that was never lent (a failed "GArt"), is refused untouched.
    if (!ioImage || !ioImage->hostRef || ioImage->hostRef != mLentCoverArt)
        return kBFErrBadParam;
    GiveBackCoverArt();
    std::memset(ioImage, 0, sizeof(*ioImage));
    return 0;
}

void iPlugin::GiveBackCoverArt()
{
    if (!mLentCoverArt)
        return;
    BFQuickTime::HUnlock(mLentCoverArt);
    BFQuickTime::DisposeHandle(mLentCoverArt);
    mLentCoverArt = nullptr;
}

void iPlugin::TakeCoverArt(const void* inBytes, unsigned long inSize)
{
    mCoverArt.Replace(inBytes, inSize);
    // The picture comes some time after the track: an engine that asked in between got
    // the last track's (or none) and asks again only for a new track.
    if (mArtAskedSinceTrack && mInstance && mCurTitle.Length() > 0) {
        OnNewTrack(mCurTitle, mCurArtist, mCurAlbum, 0);
        mLastTrackNotify = (long)BFGetTimeMS();
        mArtAskedSinceTrack = false;
    }
}

void iPlugin::RequestCoverArt()
{
    if (mMessageSet == kITMessageSet107)
        PlayerRequestCurrentTrackCoverArt(mAppCookie, mAppProc);
}
