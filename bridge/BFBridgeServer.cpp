// The bridge program's server: one engine session, its calls and call-backs.
#include "BFBridgeServer.h"

#include <stdlib.h>
#include <string.h>

#include "BFEngineRequests.h"
#include "BFError.h"
#include "BFFileSpec.h"
#include "BFMemoryProbe.h"

namespace {

// The one server of the process: call-back references are checked against its slots.
BFBridgeServer* sServer;

// Accepts signed and unsigned 32-bit values alike: -1 and 4294967295 pass, 4294967296 does not.
// Callers cast to a 32-bit long afterwards, which would otherwise silently drop the upper half.
bool Fits32(int64_t inValue)
{
    return inValue >= INT32_MIN && inValue <= (int64_t)UINT32_MAX;
}

// Only the upper end is limited. A negative capacity goes through as it is, and GetSoundData
// counts it as 0.
long Clip(long inCapacity)
{
    return inCapacity > kBFBridgeMaxSamples ? kBFBridgeMaxSamples : inCapacity;
}

}  // namespace

BFBridgeServer::BFBridgeServer()
    : mPlugin(nullptr), mLoaded(false), mThread(0), mLastSequence(0), mDepth(0), mNextLoan(0)
{
    // The address of a slot is the reference the engine hands back in its call-backs, so slots
    // must stay where they are while the engine is in use.
    for (int i = 0; i < kBFBridgeMaxInstances; ++i) {
        mSlots[i].server = this;
        mSlots[i].index = i;
        mSlots[i].creating = false;
        mSlots[i].live = false;
        mSlots[i].instance = nullptr;
    }
    // A loan id of 0 marks a free entry.
    memset(mLoans, 0, sizeof(mLoans));
    memset(mSequence, 0, sizeof(mSequence));
}

BFBridgeServer::~BFBridgeServer()
{
    if (mPlugin != nullptr)
        CloseHandle(mPlugin);
}

// Never returns, which callers rely on: after a failed check they go on without an else, as with
// the slot pointers in Serve. The loop holds the thread should TerminateProcess come back.
void BFBridgeServer::Stop(int inExitCode)
{
    // Not ExitProcess: the engine's code may be on the stack, and its library's
    // detach code is not to run in the middle of its own call.
    TerminateProcess(GetCurrentProcess(), (UINT)inExitCode);
    for (;;)
        Sleep(INFINITE);
}

// Serves requests one at a time until Serve reports a quit. Each turn waits for a message, lets
// Serve call into the engine, and Serve posts the answer. When the engine calls back during that,
// CallPlugin runs its own wait loop deeper on the same stack and may enter Serve again. Broken
// rules and a lost plug-in do not return here; they end the process through Stop.
int BFBridgeServer::Run(const wchar_t* inChannelName)
{
    if (mChannel.Open(inChannelName) != 0)
        return kBFBridgeExitUsage;
    // Call-backs are accepted on this thread only, since it alone may use the channel.
    mThread = GetCurrentThreadId();
    sServer = this;
    for (;;) {
        BFBridgeHeader request;
        Receive(true, &request);
        if (request.kind != kBFBridgeRequest)
            Stop(kBFBridgeExitRefused);
        if (!Serve(request))
            return kBFBridgeExitDone;
    }
}

// Until Load has opened the plug-in's process mPlugin is null, so the first wait watches only the
// event. Between requests inPumpAll is true, which keeps the engine's windows supplied with posted
// messages.
void BFBridgeServer::Receive(bool inPumpAll, BFBridgeHeader* outHeader)
{
    BFBridgeWait wait = mChannel.Wait(mPlugin, INFINITE, inPumpAll);
    if (wait != kBFBridgeArrived)
        Stop(kBFBridgeExitOrphaned);
    if (!mChannel.Read(outHeader))
        Stop(kBFBridgeExitRefused);
}

// Tests the 64-bit number before it is used as an index. A slot whose instance is still being
// created is not live yet, so a nested request cannot use it.
BFBridgeServer::Slot* BFBridgeServer::LiveSlot(const BFBridgeHeader& inRequest)
{
    int64_t slot = inRequest.args[0];
    if (slot < 0 || slot >= kBFBridgeMaxInstances || !mSlots[slot].live)
        return nullptr;
    return &mSlots[slot];
}

// Does no harm on a slot that is not live, so quitting can run it over all of them. The slot stays
// live during the engine's release call, so that call-backs made from it are still forwarded.
// Picture copies still lent to the slot are freed here without a message to the host.
void BFBridgeServer::ReleaseSlot(Slot& ioSlot)
{
    if (ioSlot.live && mSession.mAPI != nullptr)
        mSession.mAPI->ReleaseInstanceFcn(ioSlot.instance);
    ioSlot.live = false;
    ioSlot.instance = nullptr;
    ioSlot.picture.Close();
    for (Loan& loan : mLoans) {
        if (loan.id != 0 && loan.slot == ioSlot.index) {
            free(loan.bytes);
            loan = Loan();
        }
    }
}

// Checks the order of requests, runs one engine call and posts its answer. Suppose request 5
// renders and the engine calls back: the call-back carries 5, a request the host makes from inside
// its answer must be 6, the call-back's answer still carries 5, and the next request is 7.
bool BFBridgeServer::Serve(const BFBridgeHeader& inRequest)
{
    // Requests are numbered one after the other, nested ones too; "load" comes first and once.
    if (inRequest.sequence != mLastSequence + 1 || mDepth >= kBFBridgeMaxDepth)
        Stop(kBFBridgeExitRefused);
    // Refuses both wrong cases at once: a second load when loaded, and anything else when not.
    if ((inRequest.code == kBFBridgeLoad) == mLoaded)
        Stop(kBFBridgeExitRefused);
    // The engine is not unloaded from inside one of its own calls.
    if (inRequest.code == kBFBridgeQuit && mDepth > 0)
        Stop(kBFBridgeExitRefused);
    mLastSequence = inRequest.sequence;
    // The stack of open request numbers gives CallPlugin the number of the innermost one. The
    // depth test above counts this request too, so eight levels in all can be open.
    mSequence[mDepth++] = inRequest.sequence;

    // Points into the shared section, which the first call-back overwrites. What the engine is to
    // read is therefore copied out before it is called.
    const unsigned char* payload = mChannel.Payload(inRequest);
    BFVisualAPI* api = mSession.mAPI;
    int64_t answerArgs[4] = {0, 0, 0, 0};
    uint32_t answerSize = 0;
    long result = 0;
    bool quit = false;

    switch (inRequest.code) {
        case kBFBridgeLoad:
            result = Load(inRequest, &answerSize);
            break;

        case kBFBridgeCreateInstance: {
            int64_t slot = inRequest.args[0];
            if (slot < 0 || slot >= kBFBridgeMaxInstances || mSlots[slot].live || mSlots[slot].creating ||
                !Fits32(inRequest.args[1]) || inRequest.payloadSize > kBFBridgeMaxHostText)
                Stop(kBFBridgeExitRefused);
            // A failed load still counts as loaded, so a request can arrive without an API. No
            // slot goes live then, and the cases below that use api all ask for a live slot first.
            if (api == nullptr) {
                result = kBFErrNotAvailable;
                break;
            }
            memcpy(mHostText, payload, inRequest.payloadSize);
            mHostText[inRequest.payloadSize] = 0;
            Slot& s = mSlots[slot];
            BFInstanceRef made = nullptr;
            // Lets the engine call back before its instance is known, and keeps a nested request
            // from creating in the same slot.
            s.creating = true;
            result = api->CreateInstanceFcn(&made, (long)inRequest.args[1], Callback, &s, mHostText);
            s.creating = false;
            s.instance = made;
            // The reference decides whether the slot is live, not the result; answerArgs[0] tells
            // the plug-in which it was.
            s.live = made != nullptr;
            answerArgs[0] = s.live ? 1 : 0;
            break;
        }

        case kBFBridgeRelease: {
            Slot* s = LiveSlot(inRequest);
            if (s == nullptr)
                Stop(kBFBridgeExitRefused);
            ReleaseSlot(*s);
            break;
        }

        case kBFBridgeSetPort: {
            Slot* s = LiveSlot(inRequest);
            if (s == nullptr || inRequest.payloadSize != sizeof(BFBridgePort) || !Fits32(inRequest.args[1]) ||
                !Fits32(inRequest.args[2]))
                Stop(kBFBridgeExitRefused);
            result = SetPort(*s, inRequest);
            break;
        }

        case kBFBridgeStopOutput: {
            Slot* s = LiveSlot(inRequest);
            if (s == nullptr)
                Stop(kBFBridgeExitRefused);
            result = api->StopOutputFcn(s->instance);
            s->picture.Close();
            break;
        }

        case kBFBridgeRender: {
            Slot* s = LiveSlot(inRequest);
            if (s == nullptr || !Fits32(inRequest.args[1]) || !Fits32(inRequest.args[2]))
                Stop(kBFBridgeExitRefused);
            result = api->RenderFcn(s->instance, (long)inRequest.args[1], (unsigned long)inRequest.args[2]);
            // A call-back during the frame may have led to a nested request that released the
            // instance or closed its picture, so both are tested again. GDI may hold drawing back,
            // and the flush has to come before the answer, after which the plug-in copies the
            // pixels.
            if (s->live && s->picture.IsOpen())
                s->picture.Flush();
            break;
        }

        case kBFBridgeCommand: {
            Slot* s = LiveSlot(inRequest);
            if (s == nullptr || !Fits32(inRequest.args[1]) || !Fits32(inRequest.args[2]) || !Fits32(inRequest.args[3]))
                Stop(kBFBridgeExitRefused);
            long message = (long)inRequest.args[1];
            long arg1 = (long)inRequest.args[2];
            // Only "Trck" carries a record; it comes as the payload (none: a null record).
            if (message == kBFMsg_Track && inRequest.payloadSize == sizeof(BFTrackInfo)) {
                memcpy(&mTrack, payload, sizeof(mTrack));
                arg1 = (long)&mTrack;
            } else if (inRequest.payloadSize != 0) {
                Stop(kBFBridgeExitRefused);
            }
            result = api->CommandFcn(s->instance, message, arg1, (long)inRequest.args[3]);
            break;
        }

        case kBFBridgeQuit:
            // The engine is done with before the answer: the plug-in closes the job
            // (which ends this process) once it has it.
            for (Slot& s : mSlots)
                ReleaseSlot(s);
            mSession.EndSession();
            quit = true;
            break;

        default:
            Stop(kBFBridgeExitRefused);
    }

    // The depth goes back down but mLastSequence does not, so numbers used by nested requests are
    // not used again.
    --mDepth;
    mChannel.Post(kBFBridgeAnswer, inRequest.code, inRequest.sequence, (int32_t)result, answerArgs, answerSize);
    return !quit;
}

long BFBridgeServer::Load(const BFBridgeHeader& inRequest, uint32_t* outAnswerSize)
{
    BFBridgeLoadRequest load;
    if (inRequest.payloadSize < sizeof(load))
        Stop(kBFBridgeExitRefused);
    memcpy(&load, mChannel.Payload(inRequest), sizeof(load));
    // Works on the copied record, so the length that was checked is the length used below. The
    // payload must match exactly: a 20-byte path needs 28 bytes.
    if (load.pathBytes == 0 || load.pathBytes > kBFBridgeMaxPath || inRequest.payloadSize != sizeof(load) + load.pathBytes)
        Stop(kBFBridgeExitRefused);
    // SYNCHRONIZE is all that waiting for the process to end takes. From here on Receive notices
    // when the plug-in is gone.
    mPlugin = OpenProcess(SYNCHRONIZE, FALSE, load.pluginProcessId);
    if (mPlugin == nullptr)
        Stop(kBFBridgeExitOrphaned);
    // Set before the session starts, so a load that fails in the engine cannot be tried again in
    // this process.
    mLoaded = true;

    char path[kBFBridgeMaxPath + 1];
    memcpy(path, mChannel.Payload(inRequest) + sizeof(load), load.pathBytes);
    path[load.pathBytes] = 0;
    BFFileSpec library;
    library.AssignAbsolutePath(path, (long)load.pathBytes);
    long result = mSession.StartSessionFromDynamicLib(library);

    BFBridgeLoadAnswer answer;
    memset(&answer, 0, sizeof(answer));
    if (result == 0) {
        const UtilStr& name = mSession.EngineName();
        // A name longer than 127 bytes is cut, which leaves at least one zero byte from the memset
        // as its end.
        answer.nameBytes = (uint32_t)(name.Length() < (long)sizeof(answer.name) ? name.Length() : sizeof(answer.name) - 1);
        memcpy(answer.name, name.CStr(), answer.nameBytes);
    }
    // The answer overwrites the request's record and path, which have both been copied by now. A
    // failed load sends the record too, all zeros.
    memcpy(mChannel.Data(), &answer, sizeof(answer));
    *outAnswerSize = sizeof(answer);
    return result;
}

// Picks the engine's drawing target: the picture's DC when a picture size is given, otherwise the
// window value from the request.
long BFBridgeServer::SetPort(Slot& inSlot, const BFBridgeHeader& inRequest)
{
    BFBridgePort port;
    memcpy(&port, mChannel.Payload(inRequest), sizeof(port));
    BFRect rect = {port.left, port.top, port.right, port.bottom};
    void* target = (void*)(uintptr_t)(uint32_t)inRequest.args[1];
    if (port.pictureWidth != 0 || port.pictureHeight != 0) {
        // A picture that is already open with the same serial and size is kept; otherwise Open
        // replaces it. A size such as 640 x 0 also gets here, and Open rejects it.
        if (!inSlot.picture.Is(port.pictureSerial, port.pictureWidth, port.pictureHeight) &&
            inSlot.picture.Open(mChannel.Name(), port.pictureSerial, port.pictureWidth, port.pictureHeight, port.left,
                                port.top) != 0)
            Stop(kBFBridgeExitRefused);
        // Open sets the origin only when it runs, so a port that moved while its picture stayed
        // the same needs it set here.
        SetViewportOrgEx(inSlot.picture.DC(), -port.left, -port.top, nullptr);
        target = inSlot.picture.DC();
    } else {
        inSlot.picture.Close();
    }
    return mSession.mAPI->SetPortFcn(inSlot.instance, target, port.hasRect ? &rect : nullptr,
                                     (unsigned long)inRequest.args[2]);
}

long BF_CDECL BFBridgeServer::Callback(void* inRef, long inCode, long inArg1, long inArg2)
{
    // The reference is the slot given to CreateInstanceFcn; the engine could pass any.
    for (int i = 0; sServer != nullptr && i < kBFBridgeMaxInstances; ++i)
        if (inRef == &sServer->mSlots[i])
            return sServer->ForwardCallback(sServer->mSlots[i], inCode, inArg1, inArg2);
    return kBFErrBadParam;
}

long BFBridgeServer::ForwardCallback(Slot& inSlot, long inCode, long inArg1, long)
{
    // The host can answer only while it waits inside a call into this engine, on the
    // serving thread; at any other time (or from another thread) nobody is there.
    if (GetCurrentThreadId() != mThread || mDepth == 0 || !(inSlot.live || inSlot.creating))
        return kBFErrRefused;
    if (inCode == kBFReq_FullscreenPrefs)
        return FullscreenPrefs(inSlot, (const void*)inArg1);
    return BFAnswerEngineRequest(inSlot, inCode, inArg1);
}

long BFBridgeServer::SetFullscreen(Slot& inSlot, bool inEnter)
{
    int64_t args[4] = {inSlot.index, inEnter ? 1 : 0, 0, 0};
    BFBridgeHeader answer;
    CallPlugin(kBFReq_SetFullscreen, args, 0, &answer);
    return answer.result;
}

long BFBridgeServer::FullscreenPrefs(Slot& inSlot, const void* inRecord)
{
    BFMemoryProbe::Scope probes;
    // The address comes from the engine as a plain number, so it is probed before it is read. The
    // record only travels to the host; nothing is copied back into it.
    if (!BFMemoryProbe::CanRead(inRecord, sizeof(BFFullscreenRes)))
        return kBFErrBadParam;
    memcpy(mChannel.Data(), inRecord, sizeof(BFFullscreenRes));
    int64_t args[4] = {inSlot.index, 0, 0, 0};
    BFBridgeHeader answer;
    CallPlugin(kBFReq_FullscreenPrefs, args, sizeof(BFFullscreenRes), &answer);
    return answer.result;
}

// The state comes back in the first argument, so the answer's result is not looked at.
long BFBridgeServer::GetPlayState(const Slot& inSlot)
{
    int64_t args[4] = {inSlot.index, 0, 0, 0};
    BFBridgeHeader answer;
    CallPlugin(kBFReq_GetPlayState, args, 0, &answer);
    if (!Fits32(answer.args[0]))
        Stop(kBFBridgeExitRefused);
    return (long)answer.args[0];
}

long BFBridgeServer::GetSoundData(Slot& inSlot, BF_GetSoundData_Params* ioParams)
{
    BFBridgeSound sound;
    memset(&sound, 0, sizeof(sound));
    // The limited capacities are kept in this local record. A request for 20,000 values becomes
    // 16,384, and the answer is measured against that.
    sound.waveformCapacity = (int32_t)Clip(ioParams->waveformCapacity);
    sound.waveformScale = ioParams->waveformScale;
    sound.spectrumCapacity = (int32_t)Clip(ioParams->spectrumCapacity);
    sound.binsPerValue = (int32_t)ioParams->binsPerValue;
    sound.firstBin = (int32_t)ioParams->firstBin;
    memcpy(mChannel.Data(), &sound, sizeof(sound));
    int64_t args[4] = {inSlot.index, 0, 0, 0};
    BFBridgeHeader answer;
    CallPlugin(kBFReq_GetSoundData, args, sizeof(sound), &answer);

    int32_t waveCap = sound.waveformCapacity > 0 ? sound.waveformCapacity : 0;
    int32_t specCap = sound.spectrumCapacity > 0 ? sound.spectrumCapacity : 0;
    // The answer's size follows from the capacities, not from the counts returned. For 512
    // waveform and 128 spectrum values it is 64 + 640 x 4 = 2624 bytes, with the spectrum starting
    // after all 512 waveform places even if fewer were filled.
    uint32_t needed = kBFBridgeSoundWaveOffset + (uint32_t)(waveCap + specCap) * sizeof(float);
    if (answer.payloadOffset != 0 || answer.payloadSize != needed)
        Stop(kBFBridgeExitRefused);
    BFBridgeSound back;
    // The counts are checked in a copy and used only from there, since the section can still
    // change.
    memcpy(&back, mChannel.Data(), sizeof(back));
    if (back.waveformCount < 0 || back.waveformCount > waveCap || back.spectrumCount < 0 || back.spectrumCount > specCap)
        Stop(kBFBridgeExitRefused);

    const float* wave = reinterpret_cast<const float*>(mChannel.Data() + kBFBridgeSoundWaveOffset);
    long waveCount = back.waveformCount;
    long specCount = back.spectrumCount;
    // The arrays are the engine's: one that cannot take the values gets none, as in-process.
    if (waveCount > 0 && BFMemoryProbe::CanWrite(ioParams->waveform, (unsigned long)waveCount * sizeof(float)))
        memcpy(ioParams->waveform, wave, (size_t)waveCount * sizeof(float));
    else
        waveCount = 0;
    if (specCount > 0 && BFMemoryProbe::CanWrite(ioParams->spectrum, (unsigned long)specCount * sizeof(float)))
        memcpy(ioParams->spectrum, wave + waveCap, (size_t)specCount * sizeof(float));
    else
        specCount = 0;
    // Set whatever the result was, so the engine finds the number of values really written to its
    // arrays.
    ioParams->waveformCount = waveCount;
    ioParams->spectrumCount = specCount;
    return answer.result;
}

long BFBridgeServer::GetCoverArt(Slot& inSlot, BFImageRef* ioImage)
{
    int64_t args[4] = {inSlot.index, 0, 0, 0};
    BFBridgeHeader answer;
    CallPlugin(kBFReq_GetCoverArt, args, 0, &answer);
    Loan* loan = nullptr;
    // Searched after the call, because nested requests served during it may have taken or freed
    // entries.
    for (Loan& l : mLoans)
        if (l.id == 0 && loan == nullptr)
            loan = &l;
    if (answer.result != 0)
        return answer.result;
    // The loan number must be from 1 to 4294967295: 0 marks a free entry, and the engine gets the
    // number back in a 32-bit hostRef.
    if (answer.args[0] <= 0 || answer.args[0] > UINT32_MAX || answer.payloadOffset != 0 || !Fits32(answer.args[1]))
        Stop(kBFBridgeExitRefused);

    uint32_t id = (uint32_t)answer.args[0];
    // An empty picture still gets one byte, so a null pointer can only mean a full table or no
    // memory.
    void* bytes = loan != nullptr ? malloc(answer.payloadSize > 0 ? answer.payloadSize : 1) : nullptr;
    if (bytes == nullptr) {
        // No room to keep it: the host gets its picture back at once.
        int64_t giveBack[4] = {inSlot.index, id, 0, 0};
        CallPlugin(kBFReq_ReleaseCoverArt, giveBack, 0, &answer);
        return kBFErrNoMemory;
    }
    // The engine keeps the picture after this call returns, while the next message overwrites the
    // data area, so it needs its own copy. The loan owns that copy until ReleaseCoverArt or
    // ReleaseSlot frees it.
    memcpy(bytes, mChannel.Data(), answer.payloadSize);
    loan->id = id;
    loan->slot = inSlot.index;
    loan->bytes = bytes;
    ioImage->kind = (long)answer.args[1];
    ioImage->hostRef = (void*)(uintptr_t)id;
    ioImage->data = bytes;
    ioImage->size = (long)answer.payloadSize;
    return 0;
}

// Finds the loan by the number in hostRef and the slot together, so one instance cannot return
// another's picture. The data pointer is not used for the search.
long BFBridgeServer::ReleaseCoverArt(Slot& inSlot, BFImageRef* ioImage)
{
    uint32_t id = (uint32_t)(uintptr_t)ioImage->hostRef;
    Loan* loan = nullptr;
    for (Loan& l : mLoans)
        if (id != 0 && l.id == id && l.slot == inSlot.index)
            loan = &l;
    if (loan == nullptr)
        return kBFErrBadParam;   // nothing of that number is lent to this instance
    int64_t args[4] = {inSlot.index, id, 0, 0};
    BFBridgeHeader answer;
    CallPlugin(kBFReq_ReleaseCoverArt, args, 0, &answer);
    // The local copy is freed whatever the host answered, and the engine's pointer to it is
    // cleared along with the size.
    free(loan->bytes);
    *loan = Loan();
    ioImage->data = nullptr;
    ioImage->size = 0;
    return answer.result;
}

// Sends a call-back and returns once its own answer is in. It must run inside Serve, since it
// takes the number of the innermost open request; ForwardCallback makes sure of that for
// call-backs. The answer's payload lies in the data area and is good only until the next message.
void BFBridgeServer::CallPlugin(uint32_t inCode, const int64_t inArgs[4], uint32_t inPayloadSize,
                                BFBridgeHeader* outAnswer)
{
    uint32_t sequence = mSequence[mDepth - 1];
    mChannel.Post(kBFBridgeCallback, inCode, sequence, 0, inArgs, inPayloadSize);
    for (;;) {
        // With false, posted messages such as input stay queued until the engine's call is over;
        // only those sent by other threads are delivered.
        Receive(false, outAnswer);
        if (outAnswer->kind == kBFBridgeCallbackAnswer && outAnswer->sequence == sequence && outAnswer->code == inCode)
            return;
        // The host calls its engine again from inside its answer, as it may in-process.
        if (outAnswer->kind != kBFBridgeRequest)
            Stop(kBFBridgeExitRefused);
        BFBridgeHeader nested = *outAnswer;
        // The return value can be dropped: Serve refuses to quit while a call is open, so it is
        // true here. It has also put mDepth back, and the wait for the outer answer goes on.
        Serve(nested);
    }
}
