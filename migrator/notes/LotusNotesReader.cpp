// CLotusNotesReader: construction, the session, the two string conversions, the database with its
// views and folders, and the folder whose items are listed.
#include "LotusNotesReader.h"

#include "ItemValueReaders.h"
#include "OleDate.h"
#include "OsPaths.h"
#include "OsPrintableText.h"

#include <cstring>
#include <vector>

// Warnings by default: what each item went through is in the run's account, and its diagnostics are
// debug messages (QT_LOGGING_RULES="pavrel.notes.debug=true" shows them).
Q_LOGGING_CATEGORY(lcNotes, "pavrel.notes", QtInfoMsg)

namespace {

const QString TRAILING_SEPARATOR = QStringLiteral("\\");

bool IsListedView(const QString& name) {
    for (const QString& part : LISTED_VIEW_NAME_PARTS)
        if (name.contains(part))
            return true;
    return name == LISTED_VIEW_EXACT_NAME;
}

QString WithoutTrailingSeparator(const QString& path) {
    return path.endsWith(TRAILING_SEPARATOR) ? path.left(path.size() - 1) : path;
}

} // namespace

bool IsEveryDocumentViewName(const QString& folderPath) {
    return WithoutTrailingSeparator(folderPath).compare(EVERY_DOCUMENT_VIEW, Qt::CaseInsensitive) == 0;
}

bool IsAllDocumentsViewName(const QString& folderPath) {
    return WithoutTrailingSeparator(folderPath).compare(ALL_DOCUMENTS_VIEW, Qt::CaseInsensitive) == 0;
}

LNString ToLNString(const QString& text) {
    LNString result;
    if (text.isEmpty())
        return result;
    try {
        if (LNStringTranslate(reinterpret_cast<const char16_t*>(text.utf16()), LNINT(text.size()),
                              LNCHARSET_UTF16, &result) != LNNOERROR)
            return LNString();
    } catch (...) {
        return LNString();
    }
    return result;
}

QString FromLNString(const LNString& text) {
    const LNINT length = text.GetBufLength();
    if (length > 0) {
        // Room for every character of the text (never more units than bytes) and a zero; sized to
        // the text, as this runs for every field of every document.
        std::vector<char16_t> buffer(size_t(length) + 1, 0);
        try {
            if (LNStringTranslate(text, LNCHARSET_UTF16, buffer.data(), length * 2) == LNNOERROR)
                return QString::fromUtf16(buffer.data());
        } catch (...) {
        }
    }
    return QString::fromLocal8Bit(text.GetBuf(), length);
}

QString NotesErrorMessage(LNSTATUS status) {
    char buffer[512] = {};
    LNGetErrorMessageText(status, buffer, sizeof buffer, 0);
    return QString::fromLocal8Bit(buffer);
}

// The exchange folder is not made here: a run writes into its own (SetEngineLink), and a reader that
// never writes an item's files needs none.
CLotusNotesReader::CLotusNotesReader() : m_folderStartTime(FromOleDate(0)) {}

void CLotusNotesReader::SetMigrationOptions(const MigrationOptions* options) {
    m_pRunOptions = options;
    ApplyMigrationOptions();
}

const MigrationOptions& CLotusNotesReader::ApplyMigrationOptions() {
    static const MigrationOptions defaults;
    const MigrationOptions& options = m_pRunOptions ? *m_pRunOptions : defaults;
    m_bodyFormat = options.bodyFormat;
    m_pDateFilter = &options.dateFilter;
    return options;
}

CLotusNotesReader::~CLotusNotesReader() {
    CloseSession();
    if (!m_strPreviewFolder.isEmpty())
        RemovePreviewFolder(m_strPreviewFolder);
    m_pEngineLink = nullptr;
    m_pDateFilter = nullptr;
}

bool CLotusNotesReader::InitSession() {
    LNSetThrowAllErrorsGlobal(TRUE);
    if (m_bSessionInitialised)
        CloseSession();
    try {
        SetErrorText(QString());
        m_session.Initialize();
    } catch (...) {
        SetErrorText(NOTES_INIT_ERROR);
        m_bSessionInitialised = false;
        return false;
    }
    m_bSessionInitialised = true;
    return true;
}

void CLotusNotesReader::CloseSession() {
    CloseDatabase();
    if (m_bSessionInitialised) {
        try {
            m_session.Term(FALSE);
        } catch (...) {
        }
        m_bSessionInitialised = false;
    }
}

FolderImage CLotusNotesReader::GetFolderImage(const QString& name, int entryCount) {
    if (name == "($Inbox)")
        return FOLDER_IMAGE_INBOX;
    if (name == "($Sent)")
        return FOLDER_IMAGE_SENT;
    if (name == "($Trash)" || name == "($JunkMail)")
        return FOLDER_IMAGE_TRASH;
    if (name == "My Contacts")
        return FOLDER_IMAGE_CONTACTS;
    if (name == "($Alarms)" || name == "($Calendar)" || name == "($Meetings)")
        return FOLDER_IMAGE_CALENDAR;
    if (name == "($Drafts)")
        return FOLDER_IMAGE_EMPTY;
    if (name == "($ToDo)")
        return FOLDER_IMAGE_TASKS;
    if (name == "By Diary Date")
        return FOLDER_IMAGE_JOURNAL;
    return entryCount > 0 ? FOLDER_IMAGE_FOLDER : FOLDER_IMAGE_EMPTY;
}

bool CLotusNotesReader::OpenDatabase(const QString& path, const QString& server, QStringList* folderPaths,
                                     bool silent) {
    CloseDatabase();
    // What the run knows of the database before goes with it.
    m_sentContacts.clear();
    m_documentOutcomes.clear();
    m_namedStubs.clear();
    m_unlistedFolders.clear();
    m_viewsNotListed.clear();
    const std::function<void()> steps[] = {
        [&] { m_session.GetDatabase(ToLNString(path), &m_database, ToLNString(server)); },
        [&] {
            m_database.Open();
            m_bDatabaseOpen = true;
        },
        [&] { m_database.GetViewFolders(&m_viewFolders, TRUE); },
    };
    // A step that succeeded leaves the error text empty, so a stop after it fails without a message.
    for (const std::function<void()>& step : steps)
        if (!RunDatabaseStep(step) || m_bCancel)
            return false;
    // A stop while the folders are walked keeps the paths so far.
    return RunDatabaseStep([&] { ListViewFolders(folderPaths, !silent); });
}

void CLotusNotesReader::CloseDatabase() {
    if (!m_bDatabaseOpen)
        return;
    try {
        m_database.Close();
    } catch (...) {
    }
    m_bDatabaseOpen = false;
}

bool CLotusNotesReader::RunDatabaseStep(const std::function<void()>& step) {
    try {
        SetErrorText(QString());
        step();
    } catch (LNSTATUS status) {
        SetErrorText(NotesErrorMessage(status));
        return false;
    }
    return true;
}

void CLotusNotesReader::ListViewFolders(QStringList* folderPaths, bool showing) {
    const int count = m_viewFolders.GetCount();
    int folderCounter = 0;
    int itemTotal = 0;
    for (int i = 0; i < count && !m_bCancel; ++i) {
        if (showing && m_pWaitDialog && m_pWaitDialog->HasWindow())
            m_pWaitDialog->SetProgressPos((i + 1) * 100 / count);
        LNViewFolder viewFolder = m_viewFolders[i];
        if (!OpenListedViewFolder(viewFolder))
            continue;
        const QString name = FromLNString(viewFolder.GetName());
        if (viewFolder.IsFolder() || IsListedView(name) || m_bListAllViews) {
            folderPaths->append(name + TRAILING_SEPARATOR);
            if (showing && m_pFolderTree && m_pFolderTree->HasWindow())
                ShowFolderInTree(viewFolder, name, ++folderCounter, &itemTotal);
        } else {
            m_viewsNotListed.append(name + TRAILING_SEPARATOR);
        }
        viewFolder.Close();
    }
}

bool CLotusNotesReader::OpenListedViewFolder(LNViewFolder& viewFolder) {
    try {
        viewFolder.Open(0);
        return true;
    } catch (LNSTATUS status) {
        // Passed over, but named: a run tells which folder it could not read.
        QString name;
        try {
            name = FromLNString(viewFolder.GetName());
        } catch (...) {
        }
        m_unlistedFolders.append({name + TRAILING_SEPARATOR, NotesErrorMessage(status)});
        qCWarning(lcNotes).noquote() << "view or folder" << PrintableText(name)
                                     << "cannot be opened:" << PrintableText(NotesErrorMessage(status));
        return false;
    }
}

void CLotusNotesReader::ShowFolderInTree(const LNViewFolder& viewFolder, const QString& name,
                                         int folderCounter, int* itemTotal) {
    const int entries = viewFolder.GetEntryCount();
    *itemTotal += entries;
    const FolderImage image = GetFolderImage(name, entries);
    const FolderTreeNode node = m_pFolderTree->InsertFolderPath(name + TRAILING_SEPARATOR, image, 0);
    m_pFolderTree->SetItemData(node, quintptr(entries));
    m_pFolderTree->Expand(node);
    m_pFolderTree->SetCheck(node, IsFolderCheckedByDefault(name));
    if (m_pWaitDialog && m_pWaitDialog->HasWindow())
        m_pWaitDialog->UpdateScanStatus(folderCounter, *itemTotal, name);
}

bool CLotusNotesReader::IsFolderPathLevel(const QString& name) const {
    const QString levelOf = name + TRAILING_SEPARATOR;
    for (int i = 0; i < m_viewFolders.GetCount(); ++i)
        if (FromLNString(m_viewFolders[i].GetName()).startsWith(levelOf, Qt::CaseInsensitive))
            return true;
    return false;
}

void CLotusNotesReader::OpenFolder(IItemListWnd* list, const QString& path) {
    SetErrorText(QString());
    if (m_bCancel)
        return;
    const QString name = WithoutTrailingSeparator(path);
    bool opened = false;
    try {
        if (!m_database.ViewFolderExists(ToLNString(name))) {
            // A level of a nested folder's path ("Projects" of "Projects\2024") is a node of the
            // tree without a folder of its own: it has no items to list. Only a folder that is not
            // there at all is said.
            if (!IsFolderPathLevel(name))
                SetErrorText(QStringLiteral("The database has no folder \"%1\".").arg(name));
            return;
        }
        m_database.GetViewFolder(ToLNString(name), &m_currentFolder);
        if (m_bCancel)
            return;
        m_currentFolder.Open(0);
        opened = true;
        if (FromLNString(m_currentFolder.GetName()) == name)
            FillItemList(list);
        m_currentFolder.Close();
    } catch (...) {
        // Rows appended so far stay, and the error text says the list ends short. The folder is not
        // left open.
        SetErrorText(QStringLiteral("The folder could not be read to its end: %1").arg(CurrentFailureText()));
        if (opened) {
            try {
                m_currentFolder.Close();
            } catch (...) {
            }
        }
    }
}
