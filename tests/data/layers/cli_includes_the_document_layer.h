#pragma once
// A command-line header that reaches past the session into the document
// layer: the check of the programs' includes must refuse it.
#include "engine/document/document.h"
#include "engine/session/session.h"
