// The plug-in's side of a bridged engine session: the forwarding table and the calls.
#include "BFBridgeSession.h"

#include <string.h>

#include "BFError.h"
#include "BFMemoryProbe.h"

namespace {

// The sessions by table slot, null where a slot is free. Start enters a session here once its
// bridge process runs, and End takes it out, so an entry point that the host calls after End finds
// null and answers by itself.
BFBridgeSession* sSessions[BFBridgeSession::kMaxSessions];

// The table of session slot N: CreateInstanceFcn names no instance, so each slot has
// entry points of its own that know their session.
template <int N>
struct BFBridgeEntries {
    // With no session in the slot the host still gets a defined answer: a null instance and an
    // error. The other entry points answer 0 in that case, and Render the idle delay, so a host
    // that kept the function pointers can go on calling them.
    static long BF_CDECL Create(BFInstanceRef* outInstance, intptr_t inReserved, BFCallbackProc inCallback, void* inRef,
                                const char* inHostDesc)
    {
        if (BFBridgeSession* s = BFBridgeSession::At(N))
            return s->CreateInstance(outInstance, inReserved, inCallback, inRef, inHostDesc);
        if (outInstance != nullptr)
            *outInstance = nullptr;
        return kBFErrNotOpen;
    }
    static long BF_CDECL Release(BFInstanceRef inInstance)
    {
        BFBridgeSession* s = BFBridgeSession::At(N);
        return s != nullptr ? s->ReleaseInstance(inInstance) : 0;
    }
    static long BF_CDECL SetPort(BFInstanceRef inInstance, void* inPort, const BFRect* inRect, unsigned long inFlags)
    {
        BFBridgeSession* s = BFBridgeSession::At(N);
        return s != nullptr ? s->SetPort(inInstance, inPort, inRect, inFlags) : 0;
    }
    static long BF_CDECL StopOutput(BFInstanceRef inInstance)
    {
        BFBridgeSession* s = BFBridgeSession::At(N);
        return s != nullptr ? s->StopOutput(inInstance) : 0;
    }
    static long BF_CDECL Render(BFInstanceRef inInstance, intptr_t inReserved, unsigned long inFlags)
    {
        BFBridgeSession* s = BFBridgeSession::At(N);
        return s != nullptr ? s->Render(inInstance, inReserved, inFlags) : BFBridgeSession::kIdleDelayMS;
    }
    static long BF_CDECL Command(BFInstanceRef inInstance, long inMessage, intptr_t inArg1, intptr_t inArg2)
    {
        BFBridgeSession* s = BFBridgeSession::At(N);
        return s != nullptr ? s->Command(inInstance, inMessage, inArg1, inArg2) : 0;
    }
    // Sets the six functions and leaves EngineDesc alone; Start points that at the session's own
    // description.
    static void Fill(BFVisualAPI* outTable)
    {
        outTable->CreateInstanceFcn = Create;
        outTable->ReleaseInstanceFcn = Release;
        outTable->SetPortFcn = SetPort;
        outTable->StopOutputFcn = StopOutput;
        outTable->RenderFcn = Render;
        outTable->CommandFcn = Command;
    }
};
static_assert(BFBridgeSession::kMaxSessions == 4, "one entry set per session slot");

// The slot number is known at run time but a template argument must be a constant, so the switch
// picks among the four ready-made sets. Raising kMaxSessions needs a case here too, which the
// assertion above enforces.
void FillTable(int inIndex, BFVisualAPI* outTable)
{
    switch (inIndex) {
        case 0: BFBridgeEntries<0>::Fill(outTable); break;
        case 1: BFBridgeEntries<1>::Fill(outTable); break;
        case 2: BFBridgeEntries<2>::Fill(outTable); break;
        case 3: BFBridgeEntries<3>::Fill(outTable); break;
    }
}

// Accepts what a 32-bit word can hold read either as signed or as unsigned, from -2147483648 to
// 4294967295. So -1 and 0xFFFFFFFF both pass, while 4294967296 does not.
bool Fits32(int64_t inValue)
{
    return inValue >= INT32_MIN && inValue <= (int64_t)UINT32_MAX;
}

}  // namespace

BFBridgeSession* BFBridgeSession::At(int inIndex)
{
    return inIndex >= 0 && inIndex < kMaxSessions ? sSessions[inIndex] : nullptr;
}

// Finds the module through the address of a variable that lives in it, so the answer is the DLL
// this code is linked into and not the player's executable. The path is only put together here;
// whether the program exists shows when Start runs it.
long BFBridgeSession::ProgramBesideThisModule(BFFileSpec* outProgram)
{
    if (outProgram == nullptr)
        return kBFErrBadParam;
    HMODULE module = nullptr;
    // The reference count stays unchanged, so the handle needs no FreeLibrary afterwards.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&sSessions), &module))
        return BFError::TranslateErr(GetLastError(), kBFErrDomainOS);
    BFFileSpec self;
    long err = self.AssignFromModule(module);
    if (err != 0)
        return err;
    BFFileSpec folder;
    folder.AssignParent(self);
    outProgram->AssignRelativePath(kBFBridgeProgramName, -1, folder);
    return 0;
}

// The description's displayName points at mName for the object's whole life, so the name Start
// copies in later shows through the table without another assignment, and End empties both by
// clearing the first character.
BFBridgeSession::BFBridgeSession()
    : mIndex(-1), mRunning(false), mEnding(kBFBridgeNotEnded), mStartSystemError(0), mSequence(0), mDepth(0), mInCallback(0),
      mNextLoan(0), mNextPicture(0)
{
    for (Instance& inst : mInstances) {
        inst.live = inst.creating = false;
        inst.callback = nullptr;
        inst.ref = nullptr;
        inst.dc = nullptr;
        inst.dcX = inst.dcY = 0;
    }
    memset(mLoans, 0, sizeof(mLoans));
    mName[0] = 0;
    mDesc.displayName = mName;
    memset(&mTable, 0, sizeof(mTable));
}

BFBridgeSession::~BFBridgeSession()
{
    End();
}

// Runs in a fixed order: end the old session, find a free slot, make the channel, write the load
// request into it, start the process, then send the request with Call. The slot is claimed after
// the process has started, so the earlier error returns have no slot to give back.
long BFBridgeSession::Start(const BFFileSpec& inBridge, const BFFileSpec& inLibrary)
{
    End();
    const UtilStr& path = inLibrary.Path();
    if (path.Length() == 0 || path.Length() > (long)kBFBridgeMaxPath)
        return kBFErrBadParam;
    int index = -1;
    for (int i = 0; i < kMaxSessions && index < 0; ++i)
        if (sSessions[i] == nullptr)
            index = i;
    if (index < 0)
        return kBFErrNotAvailable;

    mStartSystemError = 0;
    long err = mChannel.Create();
    if (err != 0) {
        mStartSystemError = GetLastError();
        return err;
    }
    // The request is the fixed record followed directly by the path's bytes without a terminating
    // zero; the record carries the length. For a path of 40 characters the payload is sizeof(load)
    // + 40 bytes.
    BFBridgeLoadRequest load = {(uint32_t)GetCurrentProcessId(), (uint32_t)path.Length()};
    memcpy(mChannel.Data(), &load, sizeof(load));
    memcpy(mChannel.Data() + sizeof(load), path.CStr(), (size_t)path.Length());
    err = mProcess.Start(inBridge, mChannel.Name());
    if (err != 0) {
        // Read before the channel is closed, because system calls made in closing it could replace
        // the error code.
        mStartSystemError = GetLastError();
        mChannel.Close();
        return err;
    }
    // From here on End has a slot to free, and mRunning must be set before the load request, since
    // Call refuses to send without it.
    mIndex = index;
    sSessions[index] = this;
    mRunning = true;
    mEnding = kBFBridgeNotEnded;
    mSequence = 0;
    mDepth = mInCallback = 0;
    memset(&mTable, 0, sizeof(mTable));
    mTable.EngineDesc = &mDesc;
    FillTable(index, &mTable);

    BFBridgeHeader answer;
    err = Call(kBFBridgeLoad, nullptr, (uint32_t)(sizeof(load) + path.Length()), kStartTimeoutMS, &answer);
    // An answer of the wrong size or place is not read at all. Fail ends the bridge at once, and
    // the End further down then frees the slot.
    if (err == 0 && (answer.payloadSize != sizeof(BFBridgeLoadAnswer) || answer.payloadOffset != 0)) {
        Fail(kBFBridgeEndedNonsense);
        err = kBFErrNotAvailable;
    }
    if (err == 0) {
        BFBridgeLoadAnswer loaded;
        memcpy(&loaded, mChannel.Payload(answer), sizeof(loaded));
        // The name must leave room for its terminating zero: mName has 128 bytes, so 127 pass and
        // 128 count as an answer outside the rules.
        if (loaded.nameBytes >= sizeof(mName)) {
            Fail(kBFBridgeEndedNonsense);
            err = kBFErrNotAvailable;
        } else {
            memcpy(mName, loaded.name, loaded.nameBytes);
            mName[loaded.nameBytes] = 0;
            err = answer.result;   // the engine's own answer, passed on
        }
    }
    // Covers a failed call, a malformed answer and an engine that refused to load. End keeps an
    // ending that Fail has already recorded; after a plain refusal by the engine it records
    // kBFBridgeEndedAsked.
    if (err != 0)
        End();
    return err;
}

// Can be called at any time, also twice or before a Start. With no request waiting, the bridge is
// asked to quit and gets up to kCallTimeoutMS to end by itself. From inside a call-back a quit
// request is not tried, and Fail ends the process directly.
void BFBridgeSession::End()
{
    if (mRunning && mDepth == 0) {
        for (int slot = 0; slot < kBFBridgeMaxInstances; ++slot)
            GiveBackLoans(slot);
        BFBridgeHeader answer;
        // If this call fails, Fail has already run inside it and cleared mRunning, so the next
        // step is skipped and the recorded ending stays, for example kBFBridgeEndedHung.
        if (Call(kBFBridgeQuit, nullptr, 0, kCallTimeoutMS, &answer) == 0)
            mProcess.Finish(kCallTimeoutMS);
    }
    if (mRunning)
        Fail(kBFBridgeEndedAsked);
    // Reached without a bridge running, or after one ended; a cause noted earlier is not
    // overwritten.
    if (mEnding == kBFBridgeNotEnded)
        mEnding = kBFBridgeEndedAsked;
    mProcess.Kill();
    mChannel.Close();
    for (int slot = 0; slot < kBFBridgeMaxInstances; ++slot)
        Forget(slot);
    // Once the slot is empty, the entry points stop reaching this object, which must be so before
    // it is destroyed.
    if (mIndex >= 0)
        sSessions[mIndex] = nullptr;
    mIndex = -1;
    mRunning = false;
    mName[0] = 0;
    memset(&mTable, 0, sizeof(mTable));
}

// Gives up the bridge but not the session: mIndex and the table stay, so the host can keep calling
// until End and gets the answers meant for no engine. mRunning is cleared first, so a call the
// host makes while its pictures are returned is refused by Call, and a second Fail returns at
// once.
void BFBridgeSession::Fail(BFBridgeEnding inEnding)
{
    if (!mRunning)
        return;
    mRunning = false;
    mEnding = inEnding;
    mProcess.Kill();
    mChannel.Close();
    // The host's pictures go back to it; its instances are gone with the engine.
    for (int slot = 0; slot < kBFBridgeMaxInstances; ++slot) {
        // The loans go back before Forget, which clears the call-back needed to return them.
        GiveBackLoans(slot);
        Forget(slot);
    }
}

// Makes the slot free for a new instance. It returns no loans; where the instance may have some,
// GiveBackLoans has to come first.
void BFBridgeSession::Forget(int inSlot)
{
    Instance& inst = mInstances[inSlot];
    inst.live = inst.creating = false;
    inst.callback = nullptr;
    inst.ref = nullptr;
    inst.dc = nullptr;
    inst.picture.Close();
}

void BFBridgeSession::GiveBackLoans(int inSlot)
{
    Instance& inst = mInstances[inSlot];
    for (Loan& loan : mLoans) {
        if (loan.id == 0 || loan.slot != inSlot)
            continue;
        // The entry is freed before the host is called, so if the host calls back into this
        // session the same picture is not returned a second time.
        Loan kept = loan;
        loan = Loan();
        if (inst.callback != nullptr)
            inst.callback(inst.ref, kBFReq_ReleaseCoverArt, (intptr_t)&kept.image, 0);
    }
}

// An instance reference is the address of its Instance entry. It is compared and not followed, so
// null, a foreign pointer or a released instance gives -1. An instance still being created is not
// found either.
int BFBridgeSession::SlotOf(BFInstanceRef inInstance) const
{
    for (int slot = 0; slot < kBFBridgeMaxInstances; ++slot)
        if (inInstance == (BFInstanceRef)&mInstances[slot] && mInstances[slot].live)
            return slot;
    return -1;
}

// Posts the request, then loops: a call-back message is served and answered by Dispatch, and the
// answer to this request ends the loop. A timeout, a dead process or a message that does not fit
// goes to Fail, so after those errors the session no longer runs. The two refusals at the top
// leave it as it was.
long BFBridgeSession::Call(uint32_t inCode, const int64_t inArgs[4], uint32_t inPayloadSize, DWORD inTimeoutMS,
                           BFBridgeHeader* outAnswer)
{
    if (!mRunning)
        return kBFErrNotOpen;
    // A call made while this side waits, other than from inside a call-back (a message
    // the player's windows got meanwhile), has no place in the channel.
    if (mInCallback != mDepth || mDepth >= kBFBridgeMaxDepth)
        return kBFErrInProgress;
    uint32_t sequence = ++mSequence;
    mChannel.Post(kBFBridgeRequest, inCode, sequence, 0, inArgs, inPayloadSize);
    ++mDepth;
    DWORD start = GetTickCount();
    long err = 0;
    for (;;) {
        // The time limit covers the whole exchange, call-backs included: with 2000 ms allowed and
        // 1500 spent, the next wait gets 500. The unsigned difference stays right when the tick
        // count wraps to 0.
        DWORD spent = GetTickCount() - start;
        BFBridgeWait wait = mChannel.Wait(mProcess.Handle(), spent >= inTimeoutMS ? 0 : inTimeoutMS - spent, false);
        if (wait != kBFBridgeArrived) {
            Fail(wait == kBFBridgeTimedOut ? kBFBridgeEndedHung : kBFBridgeEndedDied);
            err = kBFErrNotAvailable;
            break;
        }
        BFBridgeHeader header;
        // Call-backs carry the sequence number of the request they belong to, just as the answer
        // does. The number is held in a local variable, so after a nested call has used higher
        // ones this loop still knows its own.
        if (!mChannel.Read(&header) || header.sequence != sequence ||
            (header.kind != kBFBridgeAnswer && header.kind != kBFBridgeCallback) ||
            (header.kind == kBFBridgeAnswer && header.code != inCode)) {
            Fail(kBFBridgeEndedNonsense);
            err = kBFErrNotAvailable;
            break;
        }
        if (header.kind == kBFBridgeAnswer) {
            *outAnswer = header;
            break;
        }
        ++mInCallback;
        Dispatch(header);
        --mInCallback;
        // The host may have ended the session in its call-back, or Dispatch may have failed it.
        // The channel is closed then and no answer can come.
        if (!mRunning) {
            err = kBFErrNotAvailable;
            break;
        }
    }
    --mDepth;
    return err;
}

// Turns a call-back message into a call of the host's own function and posts the result under the
// same code and sequence. The slot is checked before it is used as an index. An instance in
// creation counts too, since the engine may call back before its create call has returned.
void BFBridgeSession::Dispatch(const BFBridgeHeader& inCallback)
{
    int64_t slot = inCallback.args[0];
    if (slot < 0 || slot >= kBFBridgeMaxInstances || !(mInstances[slot].live || mInstances[slot].creating) ||
        mInstances[slot].callback == nullptr) {
        Fail(kBFBridgeEndedNonsense);
        return;
    }
    Instance& inst = mInstances[slot];
    int64_t args[4] = {0, 0, 0, 0};
    uint32_t size = 0;
    long result = 0;
    switch (inCallback.code) {
        case kBFReq_SetFullscreen:
            if (!Fits32(inCallback.args[1]) || !Fits32(inCallback.args[2]) || inCallback.payloadSize != 0) {
                Fail(kBFBridgeEndedNonsense);
                return;
            }
            result = inst.callback(inst.ref, kBFReq_SetFullscreen, (intptr_t)inCallback.args[1], (intptr_t)inCallback.args[2]);
            break;
        case kBFReq_FullscreenPrefs: {
            if (inCallback.payloadSize != sizeof(BFFullscreenRes)) {
                Fail(kBFBridgeEndedNonsense);
                return;
            }
            BFFullscreenRes res;
            // The host gets a pointer to a local copy. What it writes there is not sent on; the
            // bridge receives just the result.
            memcpy(&res, mChannel.Payload(inCallback), sizeof(res));
            result = inst.callback(inst.ref, kBFReq_FullscreenPrefs, (intptr_t)&res, 0);
            break;
        }
        case kBFReq_GetPlayState: {
            // The host's pointer cannot cross to the bridge, so the state is taken here and
            // travels in args[0]. It stays 0 if the host writes nothing.
            long state = 0;
            result = inst.callback(inst.ref, kBFReq_GetPlayState, (intptr_t)&state, 0);
            args[0] = state;
            break;
        }
        case kBFReq_GetSoundData:
            result = DispatchSound(inst, inCallback, &size);
            break;
        case kBFReq_GetCoverArt:
            result = DispatchCoverArt(inst, (int)slot, args, &size);
            break;
        case kBFReq_ReleaseCoverArt: {
            result = kBFErrBadParam;   // nothing of that number lent to this instance
            for (Loan& loan : mLoans) {
                // A loan is returned by number and only to the instance it was made for. An
                // unknown number is answered with an error and does not end the bridge.
                if (loan.id != 0 && loan.id == inCallback.args[1] && loan.slot == slot) {
                    Loan kept = loan;
                    loan = Loan();
                    result = inst.callback(inst.ref, kBFReq_ReleaseCoverArt, (intptr_t)&kept.image, 0);
                    break;
                }
            }
            break;
        }
        default:
            // The bridge answers every other request itself.
            Fail(kBFBridgeEndedNonsense);
            return;
    }
    // The call-back may have ended the session, and with it the channel.
    if (mRunning)
        mChannel.Post(kBFBridgeCallbackAnswer, inCallback.code, inCallback.sequence, (int32_t)result, args, size);
}

// The host writes its samples straight into the channel's memory: the waveform at a fixed offset,
// the spectrum right after the waveform's full capacity. With capacities of 512 and 256 the
// spectrum starts 512 floats in, and the answer is the offset plus 768 floats long.
long BFBridgeSession::DispatchSound(Instance& inInst, const BFBridgeHeader& inCallback, uint32_t* outSize)
{
    BFBridgeSound sound;
    if (inCallback.payloadSize != sizeof(sound) || inCallback.payloadOffset != 0) {
        Fail(kBFBridgeEndedNonsense);
        return 0;
    }
    memcpy(&sound, mChannel.Data(), sizeof(sound));
    if (sound.waveformCapacity > kBFBridgeMaxSamples || sound.spectrumCapacity > kBFBridgeMaxSamples) {
        Fail(kBFBridgeEndedNonsense);
        return 0;
    }
    // A negative capacity takes no room in the layout, though the host is given the number as the
    // engine sent it.
    int32_t waveCap = sound.waveformCapacity > 0 ? sound.waveformCapacity : 0;
    int32_t specCap = sound.spectrumCapacity > 0 ? sound.spectrumCapacity : 0;
    float* wave = reinterpret_cast<float*>(mChannel.Data() + kBFBridgeSoundWaveOffset);

    BF_GetSoundData_Params params;
    memset(&params, 0, sizeof(params));
    params.waveformCapacity = sound.waveformCapacity;
    params.waveformScale = sound.waveformScale;
    params.waveform = wave;
    params.spectrumCapacity = sound.spectrumCapacity;
    params.binsPerValue = sound.binsPerValue;
    params.firstBin = sound.firstBin;
    params.spectrum = wave + waveCap;
    long result = inInst.callback(inInst.ref, kBFReq_GetSoundData, (intptr_t)&params, 0);
    if (!mRunning)
        return result;

    // The counts come from the host and are held to 0 up to the capacity: 600 reported for a
    // capacity of 512 becomes 512. The record is written back whole, with the two counts changed.
    sound.waveformCount = params.waveformCount < 0 ? 0 : params.waveformCount > waveCap ? waveCap : params.waveformCount;
    sound.spectrumCount = params.spectrumCount < 0 ? 0 : params.spectrumCount > specCap ? specCap : params.spectrumCount;
    memcpy(mChannel.Data(), &sound, sizeof(sound));
    *outSize = kBFBridgeSoundWaveOffset + (uint32_t)(waveCap + specCap) * sizeof(float);
    return result;
}

// Gets a picture from the host, copies its bytes into the channel and keeps the host's record as a
// loan, so that the same record can be handed back later. The bridge gets the loan's number, the
// kind and the size. A host that has no picture is answered with its own result, and no loan is
// made.
long BFBridgeSession::DispatchCoverArt(Instance& inInst, int inSlot, int64_t* outArgs, uint32_t* outSize)
{
    BFImageRef image;
    memset(&image, 0, sizeof(image));
    long result = inInst.callback(inInst.ref, kBFReq_GetCoverArt, (intptr_t)&image, 0);
    if (result != 0 || !mRunning)
        return result;
    Loan* loan = nullptr;
    for (Loan& l : mLoans)
        if (l.id == 0 && loan == nullptr)
            loan = &l;
    long refusal = 0;
    if (image.size < 0 || (unsigned long)image.size > kBFBridgeDataSize)
        refusal = kBFErrTooBig;
    else if (!BFMemoryProbe::CanRead(image.data, (unsigned long)image.size))
        refusal = kBFErrBadParam;
    else if (loan == nullptr)
        refusal = kBFErrNoMemory;
    if (refusal != 0) {
        // The engine will not get it, so it will not give it back: the host gets it now.
        inInst.callback(inInst.ref, kBFReq_ReleaseCoverArt, (intptr_t)&image, 0);
        return refusal;
    }
    // Number 0 marks a free entry, so the counter goes from its highest value to 1.
    if (++mNextLoan == 0)
        mNextLoan = 1;
    loan->id = mNextLoan;
    loan->slot = inSlot;
    loan->image = image;
    memcpy(mChannel.Data(), image.data, (size_t)image.size);
    outArgs[0] = loan->id;
    outArgs[1] = image.kind;
    *outSize = (uint32_t)image.size;
    return 0;
}

long BFBridgeSession::CreateInstance(BFInstanceRef* outInstance, intptr_t inReserved, BFCallbackProc inCallback,
                                     void* inRef, const char* inHostDesc)
{
    if (outInstance != nullptr)
        *outInstance = nullptr;
    int slot = -1;
    // An entry in creation is passed over as well, so a create call made from within a call-back
    // gets an entry of its own.
    for (int i = 0; i < kBFBridgeMaxInstances && slot < 0; ++i)
        if (!mInstances[i].live && !mInstances[i].creating)
            slot = i;
    if (!mRunning || slot < 0 || outInstance == nullptr)
        return kBFErrNotAvailable;
    long textLen = inHostDesc != nullptr ? BFMemoryProbe::TextLength(inHostDesc, kBFBridgeMaxHostText) : 0;
    memcpy(mChannel.Data(), inHostDesc, (size_t)textLen);

    Instance& inst = mInstances[slot];
    // Set before the request goes out, together with the call-back and its reference: Dispatch
    // needs all three to serve an engine that calls back while it is being created.
    inst.creating = true;
    inst.callback = inCallback;
    inst.ref = inRef;
    int64_t args[4] = {slot, inReserved, 0, 0};
    BFBridgeHeader answer;
    long err = Call(kBFBridgeCreateInstance, args, (uint32_t)textLen, kStartTimeoutMS, &answer);
    inst.creating = false;
    if (err != 0)
        return err;
    // Whether there is an instance and what the engine returned are separate things in the answer.
    // The result is passed on in both cases, but the host gets a reference only with args[0] at 1.
    if (answer.args[0] == 1) {
        inst.live = true;
        *outInstance = (BFInstanceRef)&inst;
    } else {
        Forget(slot);
    }
    return answer.result;
}

// An unknown or already released instance is answered with 0 and nothing is sent. That includes
// those dropped by Fail.
long BFBridgeSession::ReleaseInstance(BFInstanceRef inInstance)
{
    int slot = SlotOf(inInstance);
    if (slot < 0)
        return 0;
    int64_t args[4] = {slot, 0, 0, 0};
    BFBridgeHeader answer;
    long err = Call(kBFBridgeRelease, args, 0, kCallTimeoutMS, &answer);
    // Whatever the engine made of it, the instance is gone and its loans come back.
    GiveBackLoans(slot);
    Forget(slot);
    return err != 0 ? 0 : answer.result;
}

// A port that is no device context goes to the bridge as a number in args[1]. For a device context
// the bridge is told of a shared picture instead, and Render copies that to the host's context
// after each frame.
long BFBridgeSession::SetPort(BFInstanceRef inInstance, void* inPort, const BFRect* inRect, unsigned long inFlags)
{
    int slot = SlotOf(inInstance);
    if (slot < 0 || !mRunning)
        return 0;
    Instance& inst = mInstances[slot];
    BFBridgePort port;
    memset(&port, 0, sizeof(port));
    if (inRect != nullptr) {
        port.hasRect = 1;
        port.left = inRect->left;
        port.top = inRect->top;
        port.right = inRect->right;
        port.bottom = inRect->bottom;
    }
    int64_t args[4] = {slot, (int64_t)(intptr_t)inPort, (int64_t)inFlags, 0};
    // Cleared before anything else, so a port that gets no picture leaves no old context for
    // Render to draw into.
    inst.dc = nullptr;
    if ((inFlags & kBFOutput_DC) != 0 && inPort != nullptr) {
        // A device context is of this process: the engine gets a picture to draw into.
        RECT area = {port.left, port.top, port.right, port.bottom};
        if (inRect == nullptr && GetClipBox((HDC)inPort, &area) == ERROR)
            SetRectEmpty(&area);
        // A rectangle of 10, 20, 330, 260 gives a picture of 320 by 240 that is copied to 10, 20.
        // A failed clip box gives an empty area; that, or a side over kBFBridgeMaxPictureSide,
        // means no picture, and the port goes out with a picture size of 0.
        int32_t width = area.right - area.left;
        int32_t height = area.bottom - area.top;
        bool good = width > 0 && height > 0 && width <= kBFBridgeMaxPictureSide && height <= kBFBridgeMaxPictureSide;
        if (good && inst.picture.Width() == width && inst.picture.Height() == height)
            ;   // the picture of the last port serves again
        else if (good && inst.picture.Create(mChannel.Name(), ++mNextPicture, width, height) != 0)
            good = false;
        if (good) {
            inst.dc = (HDC)inPort;
            inst.dcX = area.left;
            inst.dcY = area.top;
            // Without a rectangle the engine gets none; the picture still starts at the clip box.
            port.left = area.left;
            port.top = area.top;
            port.pictureWidth = width;
            port.pictureHeight = height;
            port.pictureSerial = inst.picture.Serial();
        } else {
            inst.picture.Close();
        }
        args[1] = 0;
    } else {
        inst.picture.Close();
    }
    memcpy(mChannel.Data(), &port, sizeof(port));
    BFBridgeHeader answer;
    long err = Call(kBFBridgeSetPort, args, sizeof(port), kCallTimeoutMS, &answer);
    return err != 0 ? 0 : answer.result;
}

// The context and the picture are dropped before the bridge is asked, so nothing more is drawn to
// the host's context whatever the answer.
long BFBridgeSession::StopOutput(BFInstanceRef inInstance)
{
    int slot = SlotOf(inInstance);
    if (slot < 0 || !mRunning)
        return 0;
    mInstances[slot].dc = nullptr;
    mInstances[slot].picture.Close();
    int64_t args[4] = {slot, 0, 0, 0};
    BFBridgeHeader answer;
    long err = Call(kBFBridgeStopOutput, args, 0, kCallTimeoutMS, &answer);
    return err != 0 ? 0 : answer.result;
}

long BFBridgeSession::Render(BFInstanceRef inInstance, intptr_t inReserved, unsigned long inFlags)
{
    int slot = SlotOf(inInstance);
    if (slot < 0 || !mRunning)
        return kIdleDelayMS;
    int64_t args[4] = {slot, inReserved, (int64_t)inFlags, 0};
    BFBridgeHeader answer;
    if (Call(kBFBridgeRender, args, 0, kCallTimeoutMS, &answer) != 0)
        return kIdleDelayMS;
    // Looked at again after the call, because a call-back served in it may have released the
    // instance or changed its output.
    Instance& inst = mInstances[slot];
    if (inst.live && inst.dc != nullptr && inst.picture.IsOpen())
        inst.picture.CopyTo(inst.dc, inst.dcX, inst.dcY);
    return answer.result;
}

// Forwards a message with its two values. A track message is the exception: its first value is a
// pointer into this process, so it is exempt from the 32-bit test, the record's bytes go as
// payload and args[2] is sent as 0. With a null pointer it goes like any other message.
long BFBridgeSession::Command(BFInstanceRef inInstance, long inMessage, intptr_t inArg1, intptr_t inArg2)
{
    int slot = SlotOf(inInstance);
    if (slot < 0 || !mRunning)
        return 0;
    int64_t args[4] = {slot, inMessage, (int64_t)inArg1, (int64_t)inArg2};
    uint32_t size = 0;
    // The engine's words are 32-bit: a value that does not fit is not its to get.
    bool track = inMessage == kBFMsg_Track && inArg1 != 0;
    if ((!track && !Fits32(args[2])) || !Fits32(args[3]))
        return 0;
    if (track) {
        // The record crosses as bytes; the engine gets the bridge's copy.
        if (!BFMemoryProbe::CanRead((const void*)inArg1, sizeof(BFTrackInfo)))
            return 0;
        memcpy(mChannel.Data(), (const void*)inArg1, sizeof(BFTrackInfo));
        size = sizeof(BFTrackInfo);
        args[2] = 0;
    }
    BFBridgeHeader answer;
    long err = Call(kBFBridgeCommand, args, size, kCallTimeoutMS, &answer);
    return err != 0 ? 0 : answer.result;
}
