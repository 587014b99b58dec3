/*
 * Wizard page for the destination folder. validatePage passes the typed text through
 * NormaliseDestination, an existence check and a write test that makes and removes a directory. It
 * stores the result in m_strDestination only when all three pass. initializePage puts the stored
 * value back into the edit when the page is entered again.
 */
#include "GroupWiseMailBoxDestination.h"

#include "DialogSupport.h"
#include "FileChooser.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString StripTrailingSeparators(const QString& text) {
    qsizetype end = text.size();
    // Both kinds of separator are removed, so a path typed with either one works; for example,
    // "out//\\" becomes "out".
    while (end > 0 && (text[end - 1] == '/' || text[end - 1] == '\\'))
        --end;
    return text.left(end);
}
} // namespace

QString NormaliseDestination(const QString& text) {
    QString folder = StripTrailingSeparators(text);
    if (folder.isEmpty())
        return text.startsWith('/') ? QStringLiteral("/") : QString();
    // A relative entry is resolved against the process's current directory at the time of Next;
    // for example, "out" with current directory "/home/u" becomes "/home/u/out".
    return QDir::current().absoluteFilePath(folder);
}

CGroupWiseMailBoxDestination::CGroupWiseMailBoxDestination() {
    setTitle(DESTINATION_TITLE);
    m_editDestination = new QLineEdit;
    m_buttonBrowse = new QPushButton(DESTINATION_BROWSE);
    auto* row = new QHBoxLayout;
    row->addWidget(m_editDestination, 1);
    row->addWidget(m_buttonBrowse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewLabelFor(DESTINATION_LABEL, m_editDestination));
    layout->addLayout(row);
    layout->addStretch();
    connect(m_buttonBrowse, &QPushButton::clicked, this, &CGroupWiseMailBoxDestination::OnBrowse);
}

void CGroupWiseMailBoxDestination::initializePage() {
    m_editDestination->setText(m_strDestination);
}

void CGroupWiseMailBoxDestination::OnBrowse() {
    const QString folder = ChooseFolder(this, DESTINATION_BROWSE_TITLE);
    // An empty result from the chooser leaves the typed text as it was.
    if (!folder.isEmpty())
        m_editDestination->setText(folder);
}

int CGroupWiseMailBoxDestination::CanWriteToFolder(const QString& folder) {
    const QString base = StripTrailingSeparators(folder);
    // The root keeps its one "/": the test directory of "/" is "/<name>", never "//<name>".
    const QString path =
        (base.isEmpty() && folder.startsWith('/') ? QString() : base) + '/' + WRITE_TEST_DIRECTORY;
    QDir dir;
    if (!dir.mkdir(path)) // also fails when a directory of that name is left over
        return -1;
    // The result of the removal is not checked; only whether the directory could be made decides.
    dir.rmdir(path);
    return 0;
}

bool CGroupWiseMailBoxDestination::validatePage() {
    const QString text = m_editDestination->text();
    if (text.isEmpty()) {
        ShowWarning(DESTINATION_EMPTY_MESSAGE);
        return false;
    }
    const QString folder = NormaliseDestination(text);
    // An empty result here comes from text made only of backslashes.
    if (folder.isEmpty() || !QFileInfo::exists(folder)) {
        ShowWarning(DESTINATION_MISSING_MESSAGE);
        return false;
    }
    if (CanWriteToFolder(folder) != 0) {
        ShowWarning(DESTINATION_READ_ONLY_MESSAGE);
        return false;
    }
    m_strDestination = folder;
    return true;
}
