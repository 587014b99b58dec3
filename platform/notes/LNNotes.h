#pragma once
// Our Notes class library: everything at once.
#include "LNAttachment.h"
#include "LNDatabase.h"
#include "LNDatetime.h"
#include "LNDocument.h"
#include "LNGlobal.h"
#include "LNItem.h"
#include "LNNotesSession.h"
#include "LNRichText.h"
#include "LNString.h"
#include "LNViewFolder.h"
#include "NotesInstallation.h"
