/*
 * Holds the template file list, with each file's size, and the directory list as function-local
 * statics that are built once on the first call. Each file's bytes are made from its path and size
 * alone, so every call for the same file gives identical content. The writing engine and the login
 * check rely on that when they compare what they get.
 */
#include "MailboxTemplates.h"

const std::vector<MailboxTemplateFile>& MailboxTemplateFiles() {
    static const std::vector<MailboxTemplateFile> files = {
        {QStringLiteral("rofdata/ngwguard.db"), 249856}, {QStringLiteral("rofdata/ngwguard.dc"), 117475},
        {QStringLiteral("rofdata/wprof.db"), 63488},     {QStringLiteral("rofdata/user.db"), 113664},
        {QStringLiteral("rofdata/wprof.dc"), 11742},     {QStringLiteral("rofdata/gwdms/dmsh.db"), 73728},
        {QStringLiteral("wpcsout/ofs/4/4c376771.fe1"), 412},
    };
    return files;
}

QByteArray MailboxTemplateContent(const MailboxTemplateFile& file) {
    // The header line ends in a newline, and resize then pads it with zero bytes up to the
    // recorded size. For example, the 412-byte file gets its header followed by zeros up to byte
    // 412. A header longer than the size would be cut short by the same resize.
    QByteArray content = QByteArrayLiteral("PAVREL EMPTY REMOTE MAILBOX FILE ") + file.relativePath.toUtf8() + ' ' +
                         QByteArray::number(file.size) + '\n';
    content.resize(file.size, '\0');
    return content;
}

const std::vector<QString>& MailboxDirectories() {
    static const std::vector<QString> directories = {
        QStringLiteral("rofdata/gwdms"), QStringLiteral("wpcsin/0"),      QStringLiteral("wpcsin/1"),
        QStringLiteral("wpcsin/2"),      QStringLiteral("wpcsin/3"),      QStringLiteral("wpcsin/4"),
        QStringLiteral("wpcsin/5"),      QStringLiteral("wpcsin/6"),      QStringLiteral("wpcsin/7"),
        QStringLiteral("wpgwsend"),      QStringLiteral("wpgwrecv"),      QStringLiteral("wpcsout/ofs/0"),
        QStringLiteral("wpcsout/ofs/1"), QStringLiteral("wpcsout/ofs/2"), QStringLiteral("wpcsout/ofs/3"),
        QStringLiteral("wpcsout/ofs/4"), QStringLiteral("wpcsout/ofs/5"), QStringLiteral("wpcsout/ofs/6"),
        QStringLiteral("wpcsout/ofs/7"),
    };
    return directories;
}
