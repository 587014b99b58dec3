// CLotusNotesReader: the item loop that migrates one folder, and the date filter it applies.
#include "LotusNotesReader.h"

#include "DateFilter.h"
#include "EngineLink.h"
#include "NotesDates.h"
#include "OsClock.h"

namespace {
const QString ERROR_PARSING_FOLDERS = QStringLiteral("Error while parsing folders.");
const QString ERROR_NO_EXCHANGE_FOLDER =
    QStringLiteral("There is no exchange folder for the bodies and attachments of the items.");
const QString MIGRATING_ITEM_FORMAT = QStringLiteral("Migrating Item %1 of %2 ...");

bool HasWindow(IPercentProgressCtrl* bar) {
    return bar && bar->HasWindow();
}
} // namespace

void CLotusNotesReader::SetEngineLink(CEngineLink* link) {
    m_pEngineLink = link;
    if (link && !link->GetExchangeFolder().isEmpty())
        m_strTempFolder = link->GetExchangeFolder();
}

bool CLotusNotesReader::OpenAndMigrateFolder(const QString& folderPath) {
    SetErrorText(QString());
    if (folderPath.isEmpty())
        return false;
    QString name = folderPath;
    if (name.endsWith('\\'))
        name.chop(1);
    bool opened = false;
    try {
        if (!m_database.ViewFolderExists(ToLNString(name)))
            return false;
        m_database.GetViewFolder(ToLNString(name), &m_currentFolder);
        m_currentFolder.Open(0);
        opened = true;
        // Both sides of the check go through the same conversion, so non-ASCII names match.
        bool result = false;
        if (FromLNString(m_currentFolder.GetName()) == name)
            result = MigrateItems();
        opened = false;
        m_currentFolder.Close();
        return result;
    } catch (...) {
        if (opened) {
            try {
                m_currentFolder.Close();
            } catch (...) {
            }
        }
        SetErrorText(ERROR_PARSING_FOLDERS);
        return false;
    }
}

bool CLotusNotesReader::MigrateItems() {
    // An engine found gone takes no more items: the folder fails at once.
    if (m_bCancel || !g_bEngineReachable)
        return false;
    // Without the exchange folder every body, attachment and contact text would be dropped.
    if (m_strTempFolder.isEmpty()) {
        SetErrorText(ERROR_NO_EXCHANGE_FOLDER);
        return false;
    }
    if (HasWindow(m_pItemProgress))
        m_pItemProgress->SetPos(0);
    const int count = m_currentFolder.GetEntryCount();
    bool result = true;

    const ItemTypeMask mask = ApplyMigrationOptions().itemMask;
    m_folderStartTime = CurrentWallClockReading();

    for (int i = 0; i < count && result && !m_bCancel && g_bEngineReachable; ++i) {
        if (HasWindow(m_pOverallProgress)) {
            m_pOverallProgress->SetWindowText(MIGRATING_ITEM_FORMAT.arg(i + 1).arg(count));
            m_pOverallProgress->SetPos((i + 1) * 100 / count);
        }
        if (HasWindow(m_pItemProgress))
            m_pItemProgress->SetPos(0);

        LNDocument document;
        try {
            m_currentFolder[i].GetDocument(&document);
            document.Open(0);
        } catch (...) {
            continue; // a document that cannot be had is passed over
        }

        bool isRtf = false;
        QString rtfText;
        QString plainText;
        try {
            GetDocumentBody(document, &isRtf, &rtfText, &plainText, false);
        } catch (...) {
        }

        // A stop while the body was read leaves it cut short: it is not sent as if it were whole.
        if (!m_bCancel) {
            try {
                const ItemKind kind = ClassifyDocument(document);
                const int rtf = isRtf ? 1 : 0;
                if (kind == ITEM_KIND_MAIL && (mask & ITEM_MASK_MAIL))
                    result = MigrateMailMessage(document, rtf, rtfText, plainText);
                else if (kind == ITEM_KIND_CALENDAR && (mask & ITEM_MASK_CALENDAR))
                    result = MigrateCalendarEntry(document, rtf, rtfText, plainText);
                else if (kind == ITEM_KIND_CONTACT && (mask & ITEM_MASK_CONTACT))
                    result = MigrateContact(document, rtf, rtfText, plainText);
                else if (kind == ITEM_KIND_TASK && (mask & ITEM_MASK_TASK))
                    result = MigrateTask(document, rtf, rtfText, plainText);
                else if (kind == ITEM_KIND_JOURNAL && (mask & ITEM_MASK_JOURNAL))
                    result = MigrateJournalEntry(document, rtf, rtfText, plainText);
            } catch (...) {
                // A migrator that fails inside leaves the result as it was; the next item follows.
            }
        }

        try {
            document.Close();
        } catch (...) {
        }
        if (HasWindow(m_pItemProgress))
            m_pItemProgress->SetPos(100);
    }

    if (!g_bEngineReachable)
        result = false;
    if (!result && HasWindow(m_pOverallProgress)) {
        m_pOverallProgress->SetWindowText(MIGRATING_ITEM_FORMAT.arg(count).arg(count));
        m_pOverallProgress->SetPos(100);
    }
    return result;
}

bool CLotusNotesReader::IsDateInFilter(const QDateTime& date) const {
    return !m_pDateFilter || ::IsDateInFilter(*m_pDateFilter, date, m_folderStartTime);
}

int CLotusNotesReader::GetDaysSinceStart(const QDateTime& date) const {
    return ::GetDaysSinceStart(date, m_folderStartTime);
}
