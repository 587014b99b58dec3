#pragma once
// The Notes library's per-thread set-up for the length of a scope: a worker thread's body opens one
// before its first call into the library and the set-up ends with the body.
#include "LNNotesSession.h"

class NotesThreadScope {
public:
    NotesThreadScope() { m_session.InitThread(); }
    ~NotesThreadScope() { m_session.TermThread(); }
    NotesThreadScope(const NotesThreadScope&) = delete;
    NotesThreadScope& operator=(const NotesThreadScope&) = delete;

private:
    LNNotesSession m_session;
};
