// The library neighbour_user imports; found only through the current directory.
extern "C" __declspec(dllexport) long NeighbourValue()
{
    return 4242;
}
