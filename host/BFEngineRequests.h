// The engine's call-back requests ("FSHt", "FSPr", "GArt", "RArt", "GetS", "PSta"),
// answered the same way for both player hosts: the record a request points to is
// checked before any answer sees it (null, or memory the process cannot read or write
// as the request needs, is kBFErrBadParam and is never touched); a code the host does
// not answer is kBFErrUnsupported. The host gives the answers, through these members:
//
//   long SetFullscreen(bool inEnter);                        "FSHt"
//   void SetFullscreenPrefs(const BFFullscreenRes& inRes);   "FSPr", when kAnswersFullscreenPrefs
//   long GetCoverArt(BFImageRef* ioImage);                   "GArt"
//   long ReleaseCoverArt(BFImageRef* ioImage);               "RArt"; checked when kReadsReleasedImage
//   long GetSoundData(BF_GetSoundData_Params* ioParams);     "GetS"
//   long GetPlayState() const;                               "PSta", written where it points
#pragma once

#include <stdint.h>
#include <string.h>

#include "BFError.h"
#include "BFMemoryProbe.h"
#include "BFVisualAPI.h"

template <class Host>
long BFAnswerEngineRequest(Host& ioHost, long inCode, intptr_t inArg1)
{
    void* record = reinterpret_cast<void*>(inArg1);
    // One call-back's record and the arrays it points to are looked at once each.
    BFMemoryProbe::Scope probes;
    switch (inCode) {
        case kBFReq_SetFullscreen:
            return ioHost.SetFullscreen(inArg1 != 0);
        case kBFReq_FullscreenPrefs:
            if constexpr (Host::kAnswersFullscreenPrefs) {
                if (!BFMemoryProbe::CanRead(record, sizeof(BFFullscreenRes)))
                    return kBFErrBadParam;
                BFFullscreenRes res;
                memcpy(&res, record, sizeof(res));   // the engine's record may be misaligned
                ioHost.SetFullscreenPrefs(res);
                return 0;
            }
            break;
        case kBFReq_GetCoverArt:
            if (!BFMemoryProbe::CanWrite(record, sizeof(BFImageRef)))
                return kBFErrBadParam;
            return ioHost.GetCoverArt(static_cast<BFImageRef*>(record));
        case kBFReq_ReleaseCoverArt:
            if constexpr (Host::kReadsReleasedImage) {
                if (!BFMemoryProbe::CanWrite(record, sizeof(BFImageRef)))
                    return kBFErrBadParam;
            }
            return ioHost.ReleaseCoverArt(static_cast<BFImageRef*>(record));
        case kBFReq_GetSoundData:
            if (!BFMemoryProbe::CanWrite(record, sizeof(BF_GetSoundData_Params)))
                return kBFErrBadParam;
            return ioHost.GetSoundData(static_cast<BF_GetSoundData_Params*>(record));
        case kBFReq_GetPlayState:
            if (!BFMemoryProbe::CanWrite(record, sizeof(long)))
                return kBFErrBadParam;
            *static_cast<long*>(record) = ioHost.GetPlayState();
            return 0;
    }
    return kBFErrUnsupported;
}
