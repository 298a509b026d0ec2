#pragma once
// A bins header that uses only layers below it: the layer check lets it pass.
#include "engine/bins/sync_timing.h"
#include "engine/catalogue/clip_record.h"
#include "engine/multiclips/multiple_monos.h"
