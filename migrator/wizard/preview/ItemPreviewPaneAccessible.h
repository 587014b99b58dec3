#pragma once
// CItemPreviewPaneAccessible: the preview pane as accessibility clients see it: its widgets, and
// before them the painted header's texts (the item's subject, sender and date) as static texts
// described by the item list's column headings. A header text the pane does not show is invisible.
#include <QAccessibleWidget>

class CItemPreviewPane;

class CItemPreviewPaneAccessible : public QAccessibleWidget {
public:
    explicit CItemPreviewPaneAccessible(CItemPreviewPane* pane);
    ~CItemPreviewPaneAccessible() override;

    // Makes every preview pane made from now on answer accessibility clients through this class.
    static void Install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // The header's texts, in the order they are read.
    enum HeaderText { HEADER_SUBJECT, HEADER_FROM, HEADER_DATE, HEADER_TEXTS };

private:
    QAccessible::Id m_header[HEADER_TEXTS];
};
