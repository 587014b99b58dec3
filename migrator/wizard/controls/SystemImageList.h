#pragma once
// The file icons the shell would show: one process-wide list of small (16 x 16) and one of large
// (32 x 32) images, filled on demand. A file's icon is found from its name alone, through the MIME
// database and the icon theme, without touching the disk; a type the theme has no icon for gets the
// generic file icon. User-interface thread only.
#include "ImageList.h"

#include <QString>

class CSystemImageList {
public:
    virtual ~CSystemImageList() = default;

    static CImageList* GetSystemImageList(bool small);
    // The index in GetSystemImageList(small) of the icon for a file of that name.
    static int GetFileIconIndex(const QString& fileName, bool small);
    // The icon name that GetFileIconIndex resolved for a file name (the MIME type's own icon, its
    // generic icon, or the fallback), for callers that need the name rather than the picture.
    static QString IconNameForFile(const QString& fileName);
};
