/*
 * Lays out two child panes side by side or one above the other, with a bar between them that the
 * user can drag. Create takes the panes and the starting size, then calls LayoutVertical or
 * LayoutHorizontal, which compute the bar and pane rectangles and place the panes. resizeEvent
 * runs the same layout from the kept sizes. A drag only moves a tracker strip until the button is
 * let go; then the layout is redone and the new sizes are kept. The destructor writes the last
 * split positions to the profile.
 */
#include "SplitterCtrl.h"

#include "ProfileKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {
// Rectangles here follow the edges the layout computes: right and bottom are exclusive.
QRect EdgeRect(int left, int top, int right, int bottom) {
    // A right edge left of the left edge gives an empty rectangle rather than one of negative
    // width.
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}
// This is one past the last pixel, unlike QRect::right(), which is the last pixel itself: for x 0
// and width 200 it gives 200.
int RightEdge(const QRect& r) {
    return r.x() + r.width();
}
int BottomEdge(const QRect& r) {
    return r.y() + r.height();
}
const QColor TRACKER_COLOR(172, 192, 205);
} // namespace

CSplitterCtrl::CSplitterCtrl(QWidget* parent) : QWidget(parent) {
    // Move events then arrive with no button down, so the cursor can change over a bar before any
    // drag starts.
    setMouseTracking(true);
    // The focus is taken by hand when a drag starts, after noting who had it.
    setFocusPolicy(Qt::NoFocus);
}

CSplitterCtrl::~CSplitterCtrl() {
    SaveProfile();
}

QString CSplitterCtrl::ProfileGroup(const QString& section, int controlId) {
    // Example: section "splt\init_v" and id 7 give "splt/init_v7", a group under "splt".
    return QString(section).replace(QLatin1Char('\\'), QLatin1Char('/')) + QString::number(controlId);
}

bool CSplitterCtrl::Create(unsigned style, QWidget* parent, QWidget* firstPane, QWidget* secondPane,
                           int controlId, const QRect& rect, int firstMinimum, int secondMinimum) {
    setParent(parent);
    setGeometry(rect);
    m_nControlId = controlId;
    m_nFirstMinimum = firstMinimum;
    m_nSecondMinimum = secondMinimum;
    // The first pane serves as the left or top pane and the second as the right or bottom one, as
    // the style bits below decide.
    for (QWidget* pane : {firstPane, secondPane})
        if (pane)
            pane->setParent(this);
    // The tracker is a plain coloured strip raised over the panes while dragging; the panes
    // themselves move only on release.
    m_pTracker = new QWidget(this);
    m_pTracker->setAutoFillBackground(true);
    QPalette palette = m_pTracker->palette();
    palette.setColor(QPalette::Window, TRACKER_COLOR);
    m_pTracker->setPalette(palette);
    m_pTracker->hide();
    if (style & SPLITTER_VERTICAL) {
        m_bVertical = true;
        m_pLeftPane = firstPane;
        m_pRightPane = secondPane;
        m_nLeftWidth = SPLITTER_INITIAL_SIZE;
        // With a bar width of 5, x is 202. The left pane then ends at 200 (exclusive), the bar's
        // hit area runs from 197 to 207, and the right pane starts at 205.
        LayoutVertical(m_nLeftWidth + m_nBarWidth / 2);
    }
    if (style & SPLITTER_HORIZONTAL) {
        m_bHorizontal = true;
        m_pTopPane = firstPane;
        m_pBottomPane = secondPane;
        m_nBottomHeight = SPLITTER_INITIAL_SIZE;
        // For a height of 500, y is 298. The bottom pane runs from 300 to 500 (200 pixels) and the
        // top pane ends at 295.
        LayoutHorizontal(height() - m_nBarWidth / 2 - SPLITTER_INITIAL_SIZE);
    }
    // Qt does not show a child added to a parent that is already on screen.
    if (parent && parent->isVisible())
        show();
    return true;
}

void CSplitterCtrl::LayoutVertical(int x) {
    const QRect r = rect();
    const int w = m_nBarWidth;
    // The hit area is twice the bar width and centred on x, so it reaches into both panes' edges.
    m_rcVertBar = EdgeRect(x - w, r.top(), x + w, BottomEdge(r));
    m_rcLeft = EdgeRect(r.left(), r.top(), x - w / 2, BottomEdge(r));
    m_rcRight = EdgeRect(RightEdge(m_rcLeft) + w, r.top(), RightEdge(r), BottomEdge(r));
    if (m_pLeftPane)
        m_pLeftPane->setGeometry(m_rcLeft);
    if (m_pRightPane)
        m_pRightPane->setGeometry(m_rcRight);
}

void CSplitterCtrl::LayoutHorizontal(int y) {
    const QRect r = rect();
    const int w = m_nBarWidth;
    m_rcHorizBar = EdgeRect(0, y - w, RightEdge(r), y + w);
    m_rcBottom = EdgeRect(r.left(), y + w / 2, RightEdge(r), BottomEdge(r));
    m_rcTop = EdgeRect(r.left(), r.top(), RightEdge(r), m_rcBottom.top() - w);
    if (m_pTopPane)
        m_pTopPane->setGeometry(m_rcTop);
    if (m_pBottomPane)
        m_pBottomPane->setGeometry(m_rcBottom);
}

int CSplitterCtrl::ClampVertical(int x) const {
    const QRect r = rect();
    // When both minimums cannot be met, the first one wins: a width of 300 with minimums 100 and
    // 250 gives 100 whatever x is.
    return std::max(r.left() + m_nFirstMinimum, std::min(x, RightEdge(r) - m_nSecondMinimum));
}

int CSplitterCtrl::ClampHorizontal(int y) const {
    const QRect r = rect();
    return std::max(r.top() + m_nFirstMinimum, std::min(y, BottomEdge(r) - m_nSecondMinimum));
}

int CSplitterCtrl::SharedSize(int kept, int room, int otherPlaced) {
    // The other pane gets half the room, or less when the user gave it less.
    int other = room / 2;
    if (otherPlaced >= 0)
        other = std::min(other, otherPlaced);
    // Example: kept 200 in a room of 295 with nothing placed leaves the other pane 147 and returns
    // 148. If the user had given the other pane 50, it returns 200.
    return std::max(0, std::min(kept, room - other));
}

void CSplitterCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The left pane keeps its width and the bottom pane its height as long as the other pane keeps
    // its share; in a small window both panes show something.
    const int w = m_nBarWidth;
    // m_nLeftWidth and m_nBottomHeight are not changed here, so a pane squeezed by a small window
    // gets its kept size back when the window grows again.
    if (m_bVertical)
        LayoutVertical(ClampVertical(SharedSize(m_nLeftWidth, width() - w, m_nRightPlaced) + w / 2));
    if (m_bHorizontal)
        LayoutHorizontal(
            ClampHorizontal(height() - w / 2 - SharedSize(m_nBottomHeight, height() - w, m_nTopPlaced)));
}

void CSplitterCtrl::ShowTracker(int position) {
    if (m_bDragVert)
        m_pTracker->setGeometry(position - m_nBarWidth / 2, 0, m_nBarWidth, height());
    else
        m_pTracker->setGeometry(0, position - m_nBarWidth / 2, width(), m_nBarWidth);
    m_pTracker->raise();
    m_pTracker->show();
}

void CSplitterCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    if (m_bVertical && m_rcVertBar.contains(at))
        m_bDragVert = true;
    else if (m_bHorizontal && m_rcHorizBar.contains(at))
        m_bDragHoriz = true;
    else
        return QWidget::mousePressEvent(event);
    // The focus owner is noted so Escape can give the focus back; the QPointer turns null if that
    // widget is destroyed during the drag.
    m_pFocusBeforeDrag = QApplication::focusWidget();
    // The focus is taken despite NoFocus, so that Escape reaches keyPressEvent.
    setFocus(Qt::MouseFocusReason);
    // The grab keeps move and release events coming here even when the pointer leaves the bar or
    // the control.
    grabMouse(m_bDragVert ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    ShowTracker(m_bDragVert ? ClampVertical(at.x()) : ClampHorizontal(at.y()));
}

void CSplitterCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (m_bDragVert)
        return ShowTracker(ClampVertical(at.x()));
    if (m_bDragHoriz)
        return ShowTracker(ClampHorizontal(at.y()));
    if (m_bVertical && m_rcVertBar.contains(at))
        setCursor(Qt::SizeHorCursor);
    else if (m_bHorizontal && m_rcHorizBar.contains(at))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void CSplitterCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (!IsDragging() || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    if (m_bDragVert) {
        // The panes move only now. The left width becomes x minus half the bar, and resizeEvent
        // keeps that width from then on.
        LayoutVertical(ClampVertical(at.x()));
        m_nLeftWidth = m_rcLeft.width();
        m_nRightPlaced = m_rcRight.width();
    } else {
        LayoutHorizontal(ClampHorizontal(at.y()));
        m_nBottomHeight = m_rcBottom.height();
        m_nTopPlaced = m_rcTop.height();
    }
    EndDrag();
}

void CSplitterCtrl::keyPressEvent(QKeyEvent* event) {
    // Escape cancels the drag: the layout stays as it was before the press.
    if (IsDragging() && event->key() == Qt::Key_Escape) {
        EndDrag();
        if (m_pFocusBeforeDrag)
            m_pFocusBeforeDrag->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CSplitterCtrl::EndDrag() {
    m_pTracker->hide();
    m_bDragVert = m_bDragHoriz = false;
    // The grab is released only when this control holds it, so another widget's grab is left
    // alone.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    unsetCursor();
}

void CSplitterCtrl::SaveProfile() {
    // The positions are written at most once per control, even if this is reached again.
    if (m_bProfileSaved)
        return;
    m_bProfileSaved = true;
    // A split that was never laid out has empty rectangles and writes nothing.
    if (m_rcLeft.isEmpty() && m_rcBottom.isEmpty())
        return;
    auto profile = OpenProfile();
    // The vertical value stored is where the left pane ends, and the horizontal one is the bottom
    // pane's height, under a key such as "splt/init_v7/VertSplitPos".
    if (!m_rcLeft.isEmpty())
        profile->setValue(ProfileGroup(SPLITTER_VERT_SECTION, m_nControlId) + "/" + SPLITTER_VERT_KEY,
                          RightEdge(m_rcLeft));
    if (!m_rcBottom.isEmpty())
        profile->setValue(ProfileGroup(SPLITTER_HORIZ_SECTION, m_nControlId) + "/" + SPLITTER_HORIZ_KEY,
                          m_rcBottom.height());
}
