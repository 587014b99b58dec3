#pragma once
// Mailbox folders for tests of our GroupWise API and of the engine that writes through it.
#include "GWAccount.h"
#include "GWSession.h"
#include "MailboxTemplates.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <memory>

// Makes the directory tree and the seven template files of a mailbox in `folder`, as the engine
// does; returns the folder with its trailing separator.
inline QString MakeMailboxFolder(const QString& folder) {
    const QString box = folder.endsWith('/') ? folder : folder + '/';
    for (const QString& directory : MailboxDirectories())
        QDir().mkpath(box + directory);
    for (const MailboxTemplateFile& file : MailboxTemplateFiles()) {
        QFile out(box + file.relativePath);
        if (out.open(QIODevice::WriteOnly))
            out.write(MailboxTemplateContent(file));
    }
    return box;
}

inline CGWVariant RemoteSwitch(const QString& box) {
    return CGWVariant::FromString(QStringLiteral("/pr-\"") + box + '"');
}

// Logs a new session into the remote mailbox at `box`; the account, or null.
inline std::shared_ptr<CGWAccount> LoginToMailbox(const QString& box, std::shared_ptr<CGWSession>* session,
                                                  const CGWVariant& password = CGWVariant()) {
    if (GWFailed(CGWSession::Create(session)))
        return nullptr;
    std::shared_ptr<CGWAccount> account;
    (*session)->Login(CGWVariant(), RemoteSwitch(box), password, CGWVariant::FromI2(1), CGWVariant(),
                      &account);
    return account;
}
