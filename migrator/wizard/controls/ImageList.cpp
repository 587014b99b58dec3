/*
 * Holds pixmaps of one size, fixed by Create, which also clears any earlier images. Each image's
 * index is its position in the list. Add scales images of any other size to the list's size, and
 * AddStrip cuts a horizontal strip into such cells.
 */
#include "ImageList.h"

#include <QImage>

bool CImageList::Create(QSize size) {
    if (!size.isValid() || size.isEmpty())
        return false;
    m_size = size;
    m_images.clear();
    return true;
}

int CImageList::Add(const QPixmap& image) {
    if (!IsCreated() || image.isNull())
        return -1;
    m_images.append(image.size() == m_size
                        ? image
                        : image.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return int(m_images.size()) - 1;
}

int CImageList::Add(const QIcon& icon) {
    return icon.isNull() ? -1 : Add(icon.pixmap(m_size));
}

int CImageList::AddStrip(const QImage& strip, const QColor& transparent) {
    if (!IsCreated() || strip.isNull() || strip.width() < m_size.width())
        return -1;
    QImage source = strip.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = transparent.rgb();
    // Every pixel whose RGB equals the key's RGB becomes fully transparent, whatever its alpha.
    for (int y = 0; y < source.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                line[x] = qRgba(0, 0, 0, 0);
    }
    int first = -1;
    // Only whole cells are cut, each starting at row 0. Example: a 50-pixel strip with 16-pixel
    // cells gives 3 images, and its last 2 columns are dropped.
    for (int x = 0; x + m_size.width() <= source.width(); x += m_size.width()) {
        const int index = Add(QPixmap::fromImage(source.copy(x, 0, m_size.width(), m_size.height())));
        if (first < 0)
            first = index;
    }
    return first;
}

QIcon CImageList::GetIcon(int index) const {
    const QPixmap image = GetImage(index);
    return image.isNull() ? QIcon() : QIcon(image);
}
