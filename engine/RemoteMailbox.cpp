// A new, empty remote mailbox on disk: a uniquely named folder under the path the settings record
// names, with its fixed directory tree and the seven template files. The login then opens it.
#include "EngineDlg.h"
#include "MailboxTemplates.h"
#include "OsPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
bool IsUncPath(const QString& path) {
    return path.startsWith(QStringLiteral("//"));
}

void MakeFolder(const QString& path) {
    // Failures (a folder that exists, a level that cannot be made) are passed over on purpose: the
    // login notices a mailbox that is not complete.
    QDir().mkdir(path);
}
} // namespace

bool CreateDirectoryChain(const QString& path) {
    if (!path.contains('/'))
        return false;
    // The root "/" stands where a drive would: it is kept, so an absolute path stays absolute.
    QString built = path.startsWith('/') ? QStringLiteral("/") : QString();
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (!built.isEmpty() && !built.endsWith('/'))
            built += '/';
        built += part;
        MakeFolder(built);
    }
    return true;
}

bool CreateDirectoryChainUnc(const QString& path) {
    if (!path.contains('/'))
        return false;
    for (int i = 2; i < path.size(); ++i)
        if (path.at(i) == '/')
            MakeFolder(path.left(i));
    if (!path.endsWith('/'))
        MakeFolder(path);
    return true;
}

bool CreateDirectoryChainByForm(const QString& path) {
    return IsUncPath(path) ? CreateDirectoryChainUnc(path) : CreateDirectoryChain(path);
}

bool DeleteDirectoryTree(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists())
        return false;
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link is removed as a link, never followed out of the folder.
        if (entry.isDir() && !entry.isSymLink())
            DeleteDirectoryTree(entry.absoluteFilePath());
        else
            QFile::remove(entry.absoluteFilePath());
    }
    return QDir().rmdir(folder);
}

QString GetEngineTempFolder() {
    const QString folder = GetExeFolder() + QStringLiteral("Temp/");
    CreateDirectoryChainByForm(folder);
    return folder;
}

bool CEngineDlg::CreateRemoteMailbox(const QString& basePath) {
    QString stem = basePath;
    while (stem.endsWith('/'))
        stem.chop(1);
    // Nothing to name a mailbox after: an empty path (or the root alone) would put the mailbox's
    // folders into the root of the file system, so no mailbox is made and the login fails.
    if (stem.isEmpty()) {
        m_strRemoteMailboxPath.clear();
        return false;
    }
    // Unique by existence only: a file of the same name takes the name as a folder would.
    QString candidate = stem;
    for (int number = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++number)
        candidate = stem + QString::number(number);
    const QString mailboxFolder = candidate + '/';
    bool result = CreateMailboxDirectories(mailboxFolder);
    if (result)
        result = WriteMailboxTemplates(mailboxFolder);
    m_strRemoteMailboxPath = mailboxFolder;
    return result;
}

bool CEngineDlg::CreateMailboxDirectories(const QString& mailboxFolder) {
    if (m_pMailboxDirs.isEmpty())
        return false;
    for (QString entry : m_pMailboxDirs) {
        while (entry.startsWith('/'))
            entry.remove(0, 1);
        const QString path = mailboxFolder + entry;
        if (!CreateDirectoryChainByForm(path))
            return false;
    }
    return true;
}

bool CEngineDlg::WriteMailboxTemplates(const QString& mailboxFolder) {
    bool first = true;
    for (const MailboxTemplateFile& file : MailboxTemplateFiles()) {
        QFile out(mailboxFolder + file.relativePath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            if (first)
                return false;
            continue;
        }
        first = false;
        out.write(MailboxTemplateContent(file));
    }
    return true;
}
