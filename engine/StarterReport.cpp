#include "StarterReport.h"

#include "ExchangeFileReader.h"
#include "OsPaths.h"
#include "OsPrintableText.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcEngine, "pavrel.engine", QtInfoMsg)

bool ReportToStarter(const EngineReportEntry& entry) {
    // Folder names, mailbox paths and the reasons that quote them come from the user's data: they go
    // to the terminal escaped as every name the programs print, never as they are.
    if (entry.kind == EngineReportEntry::FolderNotMade)
        qCWarning(lcEngine).noquote()
            << "folder" << PrintableText(entry.askedPath) << "not made, its items go to"
            << (entry.placedIn.isEmpty() ? QStringLiteral("the root") : PrintableText(entry.placedIn)) << "-"
            << PrintableText(entry.reason);
    else if (entry.kind == EngineReportEntry::MailboxMade)
        qCDebug(lcEngine).noquote() << "mailbox made at" << PrintableText(entry.madePath);
    else
        qCWarning(lcEngine).noquote() << PrintableText(entry.reason);
    if (qEnvironmentVariableIsEmpty(EXCHANGE_FOLDER_ENV))
        return false;
    const QString folder = GetExchangeFolder(); // the handed folder, checked private once per run
    if (folder.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(folder + ENGINE_REPORT_FILE);
    // Never through a link, and never waiting on a pipe put in the report's place: its starter waits
    // for this engine's reply.
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(lcEngine) << "cannot write the report" << folder + ENGINE_REPORT_FILE
                            << std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        qCWarning(lcEngine) << "cannot write the report" << folder + ENGINE_REPORT_FILE << "it is not a file";
        return false;
    }
    const QByteArray line = FormatEngineReportLine(entry);
    qsizetype written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + written, size_t(line.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
    return written == line.size();
}
