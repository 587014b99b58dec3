/*
 * Turns a folder record's path into a folder of the logged-in account. OpenFolderPath fetches the
 * root folder, then WalkFolderPath goes down one component at a time, finding each by name through
 * FindSubfolder or creating it through CreateSubfolder, while the path helpers cut the components
 * out. OpenFolderPath keeps the result in m_pFolder and m_strFolderPath, which the item writers
 * then write into. It reports to the starter whenever the folder asked for is not the one the
 * items will go to. Every store call is wrapped in GuardedCall or GuardedStep, so a fault ends
 * only that step.
 */
#include "FolderWalk.h"

#include "EngineDlg.h"
#include "GWAccount.h"
#include "GWFolder.h"
#include "GWFolderCollection.h"
#include "GuardedCall.h"
#include "StarterReport.h"
#include "SystemFolders.h"

bool CEngineDlg::OpenFolderPath(const QString& folderPath) {
    if (!m_pAccount) {
        ReportToStarter({EngineReportEntry::NoFolder,
                         QStringLiteral("the engine is not logged in to a mailbox"), folderPath});
        return false;
    }
    std::shared_ptr<CGWFolder> root;
    bool finished = true;
    // finished is cleared before the call and set again after it, so it stays false only when a
    // fault ends GetRootFolder early; this is how a component fault is told apart from a plain
    // failure status below.
    const GWRESULT status = GuardedCall([&] {
        finished = false;
        const GWRESULT result = m_pAccount->GetRootFolder(&root);
        finished = true;
        return result;
    });
    if (status != GW_S_OK || !root) {
        // The current folder stays as it was, and the items that follow go there: the starter is
        // told which folder that is, or that there is none.
        const QString error = !finished          ? QStringLiteral("a fault in the mailbox's object API")
                              : GWFailed(status) ? GWLastErrorText()
                                                 : QString();
        const QString reason = QStringLiteral("the mailbox's root folder could not be opened") +
                               (error.isEmpty() ? QString() : QStringLiteral(": ") + error);
        // With a current folder kept from an earlier record, the report names it as where the
        // items go; without one, the items have nowhere to go.
        if (m_pFolder)
            ReportToStarter({EngineReportEntry::FolderNotMade, reason, folderPath, m_strFolderPath});
        else
            ReportToStarter({EngineReportEntry::NoFolder, reason, folderPath});
        return false;
    }
    FolderWalkShortfall shortfall;
    // m_pFolder takes the walk's deepest folder even when the walk stopped early, so this record's
    // items land in the part of the path that exists.
    m_pFolder = WalkFolderPath(folderPath, std::move(root), &shortfall);
    m_strFolderPath = shortfall.reachedPath;
    // The items still go where the walk stopped; the starter learns from the report which folder it
    // asked for was not made, where its items go instead, and why.
    if (shortfall.stopped) {
        ReportToStarter({EngineReportEntry::FolderNotMade, shortfall.reason, folderPath,
                         shortfall.reachedPath, QString()});
        return false;
    }
    return m_pFolder != nullptr;
}

std::shared_ptr<CGWFolder> WalkFolderPath(const QString& folderPath, std::shared_ptr<CGWFolder> startFolder,
                                          FolderWalkShortfall* shortfall) {
    const int count = CountPathSeparators(folderPath);
    std::shared_ptr<CGWFolder> current = std::move(startFolder);
    QString reached;
    // Stops after count components; the loop also ends at once when current is null, as for a null
    // start folder, which is then what is returned.
    for (int i = 0; i < count && current; ++i) {
        const QString name = MapSystemFolderName(GetPathComponent(folderPath, i));
        if (FindSubfolder(name, &current)) {
            reached += name + FOLDER_PATH_SEPARATOR;
            continue;
        }
        std::shared_ptr<CGWFolder> created;
        // finished is false only when CreateSubfolder raised a fault; in that case the reason is a
        // fixed text, otherwise the store's last error.
        const bool finished = GuardedStep([&] { created = CreateSubfolder(name, current); });
        if (!created) {
            if (shortfall) {
                shortfall->stopped = true;
                shortfall->reachedPath = reached;
                shortfall->reason = finished
                                        ? GWLastErrorText()
                                        : QStringLiteral("The folder \"%1\" could not be created.").arg(name);
            }
            break;
        }
        reached += name + FOLDER_PATH_SEPARATOR;
        current = std::move(created);
    }
    if (shortfall)
        shortfall->reachedPath = reached;
    return current;
}

int CountPathSeparators(const QString& folderPath) {
    const qsizetype first = folderPath.indexOf(FOLDER_PATH_SEPARATOR);
    // A separator at index 0, or none at all, gives no components. Example: "Inbox\Sub\" has 2,
    // "\Inbox\" has 0, and "Inbox\Sub" has 1, because only a piece ended by a separator is walked,
    // so its trailing "Sub" is left out.
    if (first <= 0)
        return 0;
    return int(folderPath.count(FOLDER_PATH_SEPARATOR));
}

QString GetPathComponent(const QString& folderPath, int index) {
    // Component 0 ends at the first separator looked for from the second character on; component i
    // lies between separator i and separator i + 1.
    qsizetype start = 0;
    // Searching from index 1 keeps a separator at index 0 out of component 0. Example: for
    // "Inbox\Sub\" and index 1, end is 5, then start is 6 and end is 9, giving "Sub".
    qsizetype end = folderPath.indexOf(FOLDER_PATH_SEPARATOR, 1);
    for (int i = 0; i < index && end >= 0; ++i) {
        start = end + 1;
        end = folderPath.indexOf(FOLDER_PATH_SEPARATOR, start);
    }
    // An index past the last separator, or a last piece with no separator after it, gives an empty
    // text.
    if (end < 0)
        return QString();
    return folderPath.mid(start, end - start);
}

QString MapSystemFolderName(const QString& name) {
    return MapSystemFolderNameText(name);
}

bool FindSubfolder(const QString& name, std::shared_ptr<CGWFolder>* folder) {
    if (!folder || !*folder)
        return false;
    std::shared_ptr<CGWFolderCollection> subfolders;
    // Any failure status, fault or missing collection returns false with *folder left as it was,
    // so the caller can create the subfolder under the same parent.
    GWRESULT status = GuardedCall([&] { return (*folder)->GetSubfolders(&subfolders); });
    if (status != GW_S_OK || !subfolders)
        return false;
    std::shared_ptr<CGWFolder> found;
    status = GuardedCall([&] { return subfolders->ItemByName(CGWVariant::FromString(name), &found); });
    if (status != GW_S_OK || !found)
        return false;
    *folder = std::move(found);
    return true;
}

std::shared_ptr<CGWFolder> CreateSubfolder(const QString& name, const std::shared_ptr<CGWFolder>& parent) {
    if (!parent)
        return nullptr;
    std::shared_ptr<CGWFolderCollection> subfolders;
    GWRESULT status = GuardedCall([&] { return parent->GetSubfolders(&subfolders); });
    if (status != GW_S_OK || !subfolders)
        return nullptr;
    std::shared_ptr<CGWFolder> created;
    status =
        GuardedCall([&] { return subfolders->Add(CGWVariant::FromString(name), CGWVariant(), &created); });
    if (status != GW_S_OK || !created)
        return nullptr;
    return created;
}
