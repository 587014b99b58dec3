#pragma once
// A list of same-sized images addressed by index, as the folder tree, the item list and the
// database dialogs share them.
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>

class CImageList {
public:
    CImageList() = default;
    // An empty list for images of `size`; false when the size is not usable.
    bool Create(QSize size);
    bool IsCreated() const { return m_size.isValid() && !m_size.isEmpty(); }
    QSize ImageSize() const { return m_size; }

    // Adds one image scaled to the list's size; returns its index, or -1 when the image is empty.
    int Add(const QPixmap& image);
    int Add(const QIcon& icon);
    // Cuts a strip into images of the list's size, `transparent` becoming see-through; returns the
    // index of the first, or -1.
    int AddStrip(const QImage& strip, const QColor& transparent);

    int GetImageCount() const { return int(m_images.size()); }
    QPixmap GetImage(int index) const { return m_images.value(index); }
    QIcon GetIcon(int index) const;

private:
    QSize m_size;
    QList<QPixmap> m_images;
};
