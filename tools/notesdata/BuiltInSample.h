#pragma once
// The built-in sample: the JSON description of a small, realistic Notes installation (two local
// databases of one user, a server "Mail01/Pavrel" with three databases), several hundred documents
// of every kind in the usual mail folders and in user folders, with names and texts in several
// languages. The same description every time, except that its dates lie before `now`.
#include <QDateTime>
#include <QJsonObject>

QJsonObject BuiltInSampleDescription(const QDateTime& now);
