// What a stand-in run plays, read and checked from the command line before anything is
// installed: the options, the sound, the cover bytes and how long to play, with the
// defaults filled in (the generated chord and cover, and their titles).
#pragma once

#include <string>
#include <vector>

#include "AudioSource.h"
#include "StandInOptions.h"

struct StandInSession {
    StandInOptions             options;
    AudioSource                sound;
    std::vector<unsigned char> cover;
    double                     seconds = 0;   // what is played: --seconds, or less when the file ends first

    // Reads the process's command line. 0 when all is well; otherwise the message is
    // printed and this is the exit code. COM must be initialised (the cover is decoded
    // to check it).
    int Prepare(const char* inProgram);

    // "  sound   : ..." for the header of the run.
    void PrintSound() const;
};
