#pragma once
// A two-pane splitter: the control owns its two panes as children and lays them out left/right
// (vertical split) or top/bottom (horizontal split) with a draggable bar between them. The left pane
// keeps its width and the bottom pane its height when the control is resized, but never at the cost
// of the other pane's share: that pane keeps half the room, or the size the user last gave it by
// dragging the bar when that is less. On destruction the
// last positions are written to the profile ("splt\init_v<id>" / "splt\init_h<id>"); a new splitter
// always starts at 200 pixels.
#include <QRect>
#include <QWidget>

#include <QPointer>

enum : unsigned {
    SPLITTER_VERTICAL = 0x1,
    SPLITTER_HORIZONTAL = 0x2,
};

inline const QString SPLITTER_VERT_SECTION = QStringLiteral("splt\\init_v");
inline const QString SPLITTER_HORIZ_SECTION = QStringLiteral("splt\\init_h");
inline const QString SPLITTER_VERT_KEY = QStringLiteral("VertSplitPos");
inline const QString SPLITTER_HORIZ_KEY = QStringLiteral("HorizSplitPos");
constexpr int SPLITTER_INITIAL_SIZE = 200;

class CSplitterCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CSplitterCtrl(QWidget* parent = nullptr);
    ~CSplitterCtrl() override;

    // Makes the control with `rect` inside `parent`, takes both panes as children and sets up the
    // split that `style` asks for (the first pane is the left or top one). Returns true.
    bool Create(unsigned style, QWidget* parent, QWidget* firstPane, QWidget* secondPane, int controlId,
                const QRect& rect, int firstMinimum, int secondMinimum);

    QRect GetHorizBarRect() const { return m_rcHorizBar; }
    bool IsDragging() const { return m_bDragVert || m_bDragHoriz; }

    // The profile group of a section name with the control id appended ("splt\init_v7" is the
    // subsection "init_v7" of "splt", as a registry path reads).
    static QString ProfileGroup(const QString& section, int controlId);
    // The size a kept pane gets in `room` pixels (both panes together): `kept`, but no more than
    // leaves the other pane half the room, or `otherPlaced` when that is less (-1: not placed).
    static int SharedSize(int kept, int room, int otherPlaced);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LayoutVertical(int x);
    void LayoutHorizontal(int y);
    int ClampVertical(int x) const;
    int ClampHorizontal(int y) const;
    void ShowTracker(int position);
    void EndDrag();
    void SaveProfile();

    int m_nControlId = 0;
    bool m_bVertical = false;
    bool m_bHorizontal = false;
    QPointer<QWidget> m_pLeftPane, m_pRightPane, m_pTopPane, m_pBottomPane;
    int m_nFirstMinimum = 0;
    int m_nSecondMinimum = 0;
    int m_nBarWidth = 5;
    int m_nLeftWidth = 0;
    int m_nBottomHeight = 0;
    // The right width and top height the panes had when the user last let go of a bar; -1 before.
    int m_nRightPlaced = -1;
    int m_nTopPlaced = -1;
    QRect m_rcVertBar, m_rcHorizBar;
    QRect m_rcLeft, m_rcRight, m_rcTop, m_rcBottom;
    bool m_bDragVert = false;
    bool m_bDragHoriz = false;
    QWidget* m_pTracker = nullptr;
    QPointer<QWidget> m_pFocusBeforeDrag;
    bool m_bProfileSaved = false;
};
