#pragma once
// The one escape every name goes through before it is printed (the account lines and the run log of
// the main program, the driver's lines, the diagnostic lines of both programs).
#include <QString>

// A text from a database, the engine or the user as one line that is safe to print: line breaks,
// tabs, other control characters and every character that is invisible or steers the text rather
// than shows (the Unicode format characters: direction marks, overrides and isolates, zero-width
// spaces and joiners, the soft hyphen, the byte-order mark, tags, ...; line and paragraph
// separators; half of a surrogate pair without its other half) become visible escapes ("\n", "\t",
// "\x1b", "\x202e", "\xe0041"), so a name can neither start a line of its own, reach a terminal as a
// control sequence, hide characters nor show its characters in another order than they are. A
// backslash is written twice where it would otherwise read as the start of an escape ("\\n" is a
// backslash and an n, "\n" a line break); elsewhere, as between the levels of a folder path, it
// stays as it is, so "($Inbox)\" prints as it is.
QString PrintableText(const QString& text);
