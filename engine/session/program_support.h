#pragma once
// What the programs use of the layers below besides the session: writing
// several output files as one transaction, and telling when libxml2 ran out of
// memory. The programs reach them through here, never through document/.

#include "engine/document/libxml_messages.h"
#include "engine/document/output_transaction.h"

namespace pairloom::session {

using document::LibxmlMessages;
using document::OutputTransaction;
using document::TemporaryFileTable;

}  // namespace pairloom::session
