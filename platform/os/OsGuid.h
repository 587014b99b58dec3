#pragma once
#include <QString>

// A new GUID in the braced upper-case registry form, 38 characters: {XXXXXXXX-XXXX-...}.
QString NewGuidText();
