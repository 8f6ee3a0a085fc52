// PolarLightsReference.dll as the tests reach it: loaded with LoadLibraryW from where the
// build put it, its two exports bound by name, and its table fetched as a host would.
#pragma once

#include <windows.h>

#include "BFVisualAPI.h"
#include "DoubleLibrary.h"

struct ReferenceEngine : doubles::DoubleLibrary {
    BFGetVisualAPIProc GetAPI = nullptr;
    BFReleaseVisualAPIProc ReleaseAPI = nullptr;
    BFVisualAPI* api = nullptr;

    // Loads the DLL and asks for the table with version 14; false on any failure.
    bool Load()
    {
        lib = LoadLibraryW(doubles::NativePath(REFERENCE_ENGINE_DLL).c_str());
        if (lib == nullptr || !Resolve(GetAPI, BF_GET_VISUAL_API_NAME) ||
            !Resolve(ReleaseAPI, BF_RELEASE_VISUAL_API_NAME))
            return false;
        return GetAPI(kBFVisualAPIVersion, &api, 0) == 0 && api != nullptr;
    }

    void Unload()
    {
        if (api != nullptr && ReleaseAPI != nullptr)
            ReleaseAPI(api);
        api = nullptr;
        Unbind();
    }
};
