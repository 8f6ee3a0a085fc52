// Takes figures between a plug-in and its engine: Wrap hands out a copy of the engine's
// table whose CreateInstance, SetPort, Render and Command words (and the host's call-back)
// are wrappers that note what passes into an EngineFigures record and pass every call
// through unchanged. Used by the stand-ins in the player's process (EngineProbe) and by the
// probe engine a bridged run installs (probe_engine/). One tap per process; everything
// runs on the thread that drives the engine.
#pragma once

#include "EngineFigures.h"

namespace EngineTap {

// From now on figures are added to ioFigures (null: a record of the tap's own).
void TakeInto(EngineFigures* ioFigures);
// A record with nothing taken yet.
void Clear(EngineFigures* outFigures);

// The table the plug-in is to get in place of inReal (the engine's, which stays in use);
// the engine's name is noted.
BFVisualAPI* Wrap(BFVisualAPI* inReal);
// The engine's own table behind one that Wrap handed out; any other is given back as it is.
BFVisualAPI* Unwrap(BFVisualAPI* inTable);

}  // namespace EngineTap
