/*
 * Derives mailbox names and remote mailbox paths from database paths.
 */
#include "WizardTypes.h"

#include <algorithm>

bool IsDefaultGroupName(const QString& name) {
    return name.compare(DEFAULT_GROUP_NAME, Qt::CaseInsensitive) == 0;
}

QString MailboxNameFromPath(const QString& path) {
    // Whichever separator comes last wins. With none, both searches give -1 and the whole path is
    // kept. For example, "C:\mail/box.nsf" cuts at 7 and gives "box.nsf".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    const QString fileName = path.mid(cut + 1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The test is dot > 0, so ".nsf" keeps its whole name instead of becoming empty.
    QString name = dot > 0 ? fileName.left(dot) : fileName;
    // The folder separators cannot remain after the cut above; the other seven can.
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : name)
        if (forbidden.contains(c))
            c = QLatin1Char('_');
    return name;
}

QString RemoteMailboxPath(const QString& destination, const QString& groupName, const QString& nsfPath) {
    QString path = destination;
    // Every trailing separator is stripped so that exactly one "/" joins. For example, "D:\out\\"
    // with the group "Sales" gives "D:\out/Sales".
    while (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    path += QLatin1Char('/');
    path += IsDefaultGroupName(groupName) ? MailboxNameFromPath(nsfPath) : groupName;
    return path;
}
