/*
 * Gives each file name an index into one of two shared image lists, one of 16-pixel and one of
 * 32-pixel icons. IconNameForFile picks a theme icon name from the name's extension.
 * GetFileIconIndex adds that icon to the list once, remembers its index under the icon name, and
 * returns the same index for every later file with that icon name.
 */
#include "SystemImageList.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QHash>
#include <QMimeDatabase>
#include <QStyle>

namespace {
struct SystemLists {
    CImageList small, large;
    QHash<QString, int> smallIndex, largeIndex; // icon name -> index
    SystemLists() {
        small.Create(QSize(16, 16));
        large.Create(QSize(32, 32));
    }
};
SystemLists& Lists() {
    // The lists are made on first use and shared by every caller for the life of the process.
    static SystemLists lists;
    return lists;
}
const QString FALLBACK_ICON_NAME = QStringLiteral("text-x-generic");

QIcon IconForName(const QString& iconName) {
    QIcon icon = QIcon::fromTheme(iconName);
    if (icon.isNull())
        icon = QFileIconProvider().icon(QFileIconProvider::File);
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return icon;
}
} // namespace

CImageList* CSystemImageList::GetSystemImageList(bool small) {
    return small ? &Lists().small : &Lists().large;
}

QString CSystemImageList::IconNameForFile(const QString& fileName) {
    // MatchExtension looks only at the name, so the file need not exist.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // An unknown extension yields the default type, which is skipped so that such files get the
    // fallback icon name.
    if (type.isValid() && !type.isDefault()) {
        if (QIcon::hasThemeIcon(type.iconName()))
            return type.iconName();
        if (QIcon::hasThemeIcon(type.genericIconName()))
            return type.genericIconName();
    }
    return FALLBACK_ICON_NAME;
}

int CSystemImageList::GetFileIconIndex(const QString& fileName, bool small) {
    SystemLists& lists = Lists();
    const QString iconName = IconNameForFile(fileName);
    QHash<QString, int>& indices = small ? lists.smallIndex : lists.largeIndex;
    if (auto found = indices.constFind(iconName); found != indices.constEnd())
        return *found;
    CImageList& list = small ? lists.small : lists.large;
    int index = list.Add(IconForName(iconName));
    if (index < 0) { // no icon at all on this system: a blank image keeps the index usable
        QPixmap blank(list.ImageSize());
        blank.fill(Qt::transparent);
        index = list.Add(blank);
    }
    indices.insert(iconName, index);
    return index;
}
