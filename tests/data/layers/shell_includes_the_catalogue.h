#pragma once
// A window header that reaches past the session into the catalogue: the check
// of the programs' includes must refuse it.
#include "engine/base/operation_host.h"
#include "engine/catalogue/clip_record.h"
