// An engine library missing its second entry point: loading it as an engine must fail
// and leave it unloaded.
extern "C" __declspec(dllexport) long GetBFVisualAPI(long, void** outAPI, long)
{
    static void* sTable[28];
    *outAPI = sTable;
    return 0;
}
