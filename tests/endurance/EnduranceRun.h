// Runs one plug-in's whole life (load, use, unload) many times in this process, the way a
// player does that frees idle plug-ins and loads them again, and checks that the process
// holds no more afterwards than after a warm-up: TLS indices, handles, heap, memory.
#pragma once

#include <cstddef>
#include <functional>

struct EnduranceSlack {
    long   tlsIndices;
    long   handles;
    long   heapBlocks;
    size_t heapBytes;
    size_t privateBytes;
};

// How many cycles to run: POLAR_ENDURANCE_CYCLES when it is set (the full run of
// "./polar endurance"), else inDefault.
int EnduranceCycles(int inDefault);

// inCycle runs life number i and returns false when a step failed (having recorded the
// failure). Runs inWarmUp lives, takes the footprint, runs inCycles more, prints the
// footprint at ten checkpoints, and fails when a figure grew by more than inSlack.
void RunEndurance(const char* inWhat, int inWarmUp, int inCycles, const EnduranceSlack& inSlack,
                  const std::function<bool(int)>& inCycle);
