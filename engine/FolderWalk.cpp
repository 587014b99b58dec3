#include "FolderWalk.h"

#include "EngineDlg.h"
#include "GWAccount.h"
#include "GWFolder.h"
#include "GWFolderCollection.h"
#include "GuardedCall.h"
#include "SystemFolders.h"

bool CEngineDlg::OpenFolderPath(const QString& folderPath) {
    if (!m_pAccount)
        return false;
    std::shared_ptr<CGWFolder> root;
    const GWRESULT status = GuardedCall([&] { return m_pAccount->GetRootFolder(&root); });
    if (status != GW_S_OK || !root)
        return false;
    m_pFolder = WalkFolderPath(folderPath, std::move(root));
    return m_pFolder != nullptr;
}

std::shared_ptr<CGWFolder> WalkFolderPath(const QString& folderPath, std::shared_ptr<CGWFolder> startFolder) {
    const int count = CountPathSeparators(folderPath);
    std::shared_ptr<CGWFolder> current = std::move(startFolder);
    for (int i = 0; i < count && current; ++i) {
        const QString name = MapSystemFolderName(GetPathComponent(folderPath, i));
        if (FindSubfolder(name, &current))
            continue;
        std::shared_ptr<CGWFolder> created;
        GuardedStep([&] { created = CreateSubfolder(name, current); });
        if (!created)
            break;
        current = std::move(created);
    }
    return current;
}

int CountPathSeparators(const QString& folderPath) {
    const qsizetype first = folderPath.indexOf(FOLDER_PATH_SEPARATOR);
    if (first <= 0)
        return 0;
    return int(folderPath.count(FOLDER_PATH_SEPARATOR));
}

QString GetPathComponent(const QString& folderPath, int index) {
    // Component 0 ends at the first separator looked for from the second character on; component i
    // lies between separator i and separator i + 1.
    qsizetype start = 0;
    qsizetype end = folderPath.indexOf(FOLDER_PATH_SEPARATOR, 1);
    for (int i = 0; i < index && end >= 0; ++i) {
        start = end + 1;
        end = folderPath.indexOf(FOLDER_PATH_SEPARATOR, start);
    }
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
