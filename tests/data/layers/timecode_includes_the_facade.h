#pragma once
// A timecode header that reaches up to the engine's facade: the layer check
// must refuse it.
#include "engine/host/sync_engine.h"
#include "engine/timecode/timecode.h"
#include "engine/trace/trace.h"
