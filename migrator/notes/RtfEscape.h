#pragma once
// Text that goes into an RTF document as text, never as markup: a value put into one of our RTF
// templates (a subject such as "C:\temp", a name with braces, any non-ASCII character) shows as
// written and cannot add control words or groups of its own.
#include <QString>

// The text escaped for RTF: "\", "{" and "}" get a backslash; every character outside ASCII
// becomes \uN? (N the signed 16-bit value of each UTF-16 unit, "?" the fallback for readers
// without Unicode, which the document's \uc1 lets them skip). Everything else stays as it is: line
// breaks are blanks to an RTF reader, as they were before escaping.
QString RtfEscapeText(const QString& text);
