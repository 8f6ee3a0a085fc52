// The bridge channel: section, events, and the check of every message's header.
#include "BFBridgeChannel.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <ntsecapi.h>
#include <initializer_list>

#include "BFError.h"

namespace {

// Carries messages between two processes through one shared section and a pair of events. One side
// calls Create and passes Name to the other, which calls Open; both end up with the same section
// mapped and with the two events in opposite roles. A sender fills Data, then Post writes the
// header and signals; the receiver returns from Wait and calls Read before it uses the payload.
// Both directions share the one header and data area, so the sides must take turns: a new message
// overwrites the last one.
const wchar_t kNamePrefix[] = L"Local\\PolarLightsBridge";
const wchar_t kToBridgeSuffix[] = L"-b";
const wchar_t kToPluginSuffix[] = L"-p";
const int kNameAttempts = 4;

// The events' names: the channel's with a suffix.
void EventName(const wchar_t* inName, const wchar_t* inSuffix, wchar_t* outName, size_t inMax)
{
    swprintf(outName, inMax, L"%ls%ls", inName, inSuffix);
}

// 128 bits from the system's random source as 32 hex digits; false when it gives none.
bool RandomHex(wchar_t* outHex)
{
    unsigned char bytes[16];
    if (!RtlGenRandom(bytes, sizeof(bytes)))
        return false;
    // Each step writes two digits and a terminator, which the next step overwrites. The last
    // terminator lands at index 32, so outHex needs 33 characters.
    for (int i = 0; i < 16; ++i)
        swprintf(outHex + 2 * i, 3, L"%02x", bytes[i]);
    return true;
}

}  // namespace

BFBridgeChannel::BFBridgeChannel()
    : mSection(nullptr), mView(nullptr), mOwnEvent(nullptr), mPeerEvent(nullptr)
{
    mName[0] = 0;
}

BFBridgeChannel::~BFBridgeChannel()
{
    Close();
}

// Copes with a half-made channel, since Create and Open call it after a failure at any step, and
// before they start, so an open channel can be opened again.
void BFBridgeChannel::Close()
{
    if (mView != nullptr)
        UnmapViewOfFile(mView);
    for (HANDLE* h : {&mSection, &mOwnEvent, &mPeerEvent}) {
        if (*h != nullptr)
            CloseHandle(*h);
        *h = nullptr;
    }
    mView = nullptr;
    mName[0] = 0;
}

long BFBridgeChannel::Create()
{
    Close();
    // Only a name conflict is worth another try with a new random name; success and other errors
    // return at once.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        wchar_t hex[33];
        if (!RandomHex(hex))
            return kBFErrUnknown;
        wchar_t name[96];
        // Process 4660 gives the prefix, "-00001234-" and the 32 random digits: 65 characters,
        // within the 96 of mName.
        swprintf(name, 96, L"%ls-%08lx-%ls", kNamePrefix, (unsigned long)GetCurrentProcessId(), hex);
        long err = CreateNamed(name);
        if (err != kBFErrNameConflict)
            return err;
    }
    return kBFErrNameConflict;
}

// Each object must be new: one that exists already was made by someone else, who could
// then read or write the channel.
long BFBridgeChannel::CreateNamed(const wchar_t* inName)
{
    wchar_t toBridge[112], toPlugin[112];
    EventName(inName, kToBridgeSuffix, toBridge, 112);
    EventName(inName, kToPluginSuffix, toPlugin, 112);

    mSection = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBFBridgeSectionSize, inName);
    long err = mSection == nullptr ? BFError::TranslateErr(GetLastError(), kBFErrDomainOS) : 0;
    // An existing object still yields a valid handle, and only the last error tells it from a new
    // one. It has to be read before another system call replaces it.
    if (err == 0 && GetLastError() == ERROR_ALREADY_EXISTS)
        err = kBFErrNameConflict;
    if (err == 0) {
        // Both events are auto-reset and start unsignalled, so one signal ends one wait. This side
        // signals the "-b" event and waits on "-p"; Open assigns them the other way round.
        mPeerEvent = CreateEventW(nullptr, FALSE, FALSE, toBridge);
        if (mPeerEvent == nullptr)
            err = BFError::TranslateErr(GetLastError(), kBFErrDomainOS);
        else if (GetLastError() == ERROR_ALREADY_EXISTS)
            err = kBFErrNameConflict;
    }
    if (err == 0) {
        mOwnEvent = CreateEventW(nullptr, FALSE, FALSE, toPlugin);
        if (mOwnEvent == nullptr)
            err = BFError::TranslateErr(GetLastError(), kBFErrDomainOS);
        else if (GetLastError() == ERROR_ALREADY_EXISTS)
            err = kBFErrNameConflict;
    }
    if (err == 0) {
        mView = static_cast<unsigned char*>(MapViewOfFile(mSection, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0,
                                                          kBFBridgeSectionSize));
        if (mView == nullptr)
            err = BFError::TranslateErr(GetLastError(), kBFErrDomainOS);
    }
    // Closing here also drops handles to objects that turned out to exist already, so the next
    // attempt in Create starts from nothing.
    if (err != 0) {
        Close();
        return err;
    }
    // The name is set only on success because Close clears it. The zeroed header lacks the magic
    // number, so Read returns false until a first message is posted.
    wcscpy(mName, inName);
    memset(mView, 0, kBFBridgeHeaderSize);
    return 0;
}

long BFBridgeChannel::Open(const wchar_t* inName)
{
    Close();
    // The length limit leaves room for the terminator in mName: 95 characters at most. With a
    // two-character suffix the event names still fit their 112.
    if (inName == nullptr || wcsncmp(inName, kNamePrefix, wcslen(kNamePrefix)) != 0 || wcslen(inName) >= 96)
        return kBFErrBadParam;
    wchar_t toBridge[112], toPlugin[112];
    EventName(inName, kToBridgeSuffix, toBridge, 112);
    EventName(inName, kToPluginSuffix, toPlugin, 112);

    long err = 0;
    mSection = OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, inName);
    // SYNCHRONIZE is needed to wait on an event and EVENT_MODIFY_STATE to signal it.
    mOwnEvent = OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, toBridge);
    mPeerEvent = OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, toPlugin);
    if (mSection == nullptr || mOwnEvent == nullptr || mPeerEvent == nullptr)
        err = kBFErrNotAvailable;
    if (err == 0) {
        // A section smaller than the layout cannot be mapped at this size.
        mView = static_cast<unsigned char*>(MapViewOfFile(mSection, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0,
                                                          kBFBridgeSectionSize));
        if (mView == nullptr)
            err = kBFErrNotAvailable;
    }
    if (err != 0) {
        Close();
        return err;
    }
    wcscpy(mName, inName);
    return 0;
}

BFBridgeHeader BFBridgeChannel::MakeHeader(uint32_t inKind, uint32_t inCode, uint32_t inSequence, int32_t inResult,
                                           const int64_t inArgs[4], uint32_t inPayloadSize)
{
    BFBridgeHeader header;
    // Clears the unused bytes as well, and leaves the arguments 0 when inArgs is null.
    memset(&header, 0, sizeof(header));
    header.magic = kBFBridgeMagic;
    header.version = kBFBridgeVersion;
    header.headerSize = kBFBridgeHeaderSize;
    header.sectionSize = kBFBridgeSectionSize;
    header.dataOffset = kBFBridgeHeaderSize;
    header.dataSize = kBFBridgeDataSize;
    header.kind = inKind;
    header.code = inCode;
    header.sequence = inSequence;
    header.result = inResult;
    header.payloadOffset = 0;
    header.payloadSize = inPayloadSize;
    if (inArgs != nullptr)
        memcpy(header.args, inArgs, sizeof(header.args));
    return header;
}

void BFBridgeChannel::Post(uint32_t inKind, uint32_t inCode, uint32_t inSequence, int32_t inResult,
                           const int64_t inArgs[4], uint32_t inPayloadSize)
{
    PostHeader(MakeHeader(inKind, inCode, inSequence, inResult, inArgs, inPayloadSize));
}

// The channel must be open. The signal comes after the copy because the peer may read the header
// as soon as it wakes.
void BFBridgeChannel::PostHeader(const BFBridgeHeader& inHeader)
{
    memcpy(mView, &inHeader, sizeof(inHeader));
    SetEvent(mPeerEvent);
}

BFBridgeWait BFBridgeChannel::Wait(HANDLE inPeer, DWORD inTimeoutMS, bool inPumpAll)
{
    HANDLE handles[2] = {mOwnEvent, inPeer};
    DWORD count = inPeer != nullptr ? 2 : 1;
    DWORD start = GetTickCount();
    for (;;) {
        DWORD left = INFINITE;
        if (inTimeoutMS != INFINITE) {
            // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
            // is 32 ms. The time left is worked out anew on each turn, so handling window messages
            // does not extend the timeout.
            DWORD spent = GetTickCount() - start;
            left = spent >= inTimeoutMS ? 0 : inTimeoutMS - spent;
        }
        DWORD r = MsgWaitForMultipleObjects(count, handles, FALSE, left, inPumpAll ? QS_ALLINPUT : QS_SENDMESSAGE);
        // When several things are ready, the lowest index is reported. The own event comes first,
        // so a message posted just before the peer's process ended is still received.
        if (r == WAIT_OBJECT_0)
            return kBFBridgeArrived;
        if (count == 2 && r == WAIT_OBJECT_0 + 1)
            return kBFBridgePeerGone;
        // The index after the last handle stands for window messages: 1 without a peer to watch, 2
        // with one.
        if (r == WAIT_OBJECT_0 + count) {
            MSG msg;
            if (inPumpAll) {
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
            } else {
                // Delivers the messages sent from other threads; nothing is taken off the queue.
                PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            }
            continue;
        }
        if (r == WAIT_TIMEOUT)
            return kBFBridgeTimedOut;
        return kBFBridgePeerGone;   // a handle went bad: nothing more can come
    }
}

// The offset is compared with the data size before it is subtracted, so the unsigned difference
// cannot wrap. With 8,388,608 data bytes, offset 8,388,600 allows a size of 8 but not 9. Kind,
// code and sequence are left to the receiver.
bool BFBridgeChannel::WellFormed(const BFBridgeHeader& inHeader)
{
    return inHeader.magic == kBFBridgeMagic && inHeader.version == kBFBridgeVersion &&
           inHeader.headerSize == kBFBridgeHeaderSize && inHeader.sectionSize == kBFBridgeSectionSize &&
           inHeader.dataOffset == kBFBridgeHeaderSize && inHeader.dataSize == kBFBridgeDataSize &&
           inHeader.payloadOffset % kBFBridgePayloadAlign == 0 && inHeader.payloadOffset <= kBFBridgeDataSize &&
           inHeader.payloadSize <= kBFBridgeDataSize - inHeader.payloadOffset;
}

// Only the header is copied. The payload stays in the section, so a caller that checks values in
// it must copy them first and use the copy.
bool BFBridgeChannel::Read(BFBridgeHeader* outHeader) const
{
    if (mView == nullptr || outHeader == nullptr)
        return false;
    // One copy: what the peer writes afterwards cannot change what was checked.
    memcpy(outHeader, mView, sizeof(*outHeader));
    return WellFormed(*outHeader);
}
