// The report a stand-in prints after playing: what the engine got, as the probe saw it —
// the instance and its window, frames and their pacing, the time each took to draw, the
// sound it received, the track record and the cover art.
#pragma once

#include "EngineFigures.h"

namespace StandInReport {

// Said of a picture of the player's window when the engine drew into it from the bridge's
// process: Wine shows no drawing of another process in a window.
extern const char kOtherProcessDrawing[];

// inSeconds: how long the stand-in played. True when frames and sound reached the engine,
// and a track record too when inTrackExpected (the iTunes plug-in tells none for a track
// without any title).
bool Print(const EngineFigures& inFigures, double inSeconds, bool inTrackExpected);

// The progress line while playing, rewritten in place.
void Progress(double inAt, double inSeconds, long inFrames);

}  // namespace StandInReport
