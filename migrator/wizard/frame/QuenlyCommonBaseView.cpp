/*
 * Builds the part every step page shares. The constructor makes five buttons that call the virtual
 * step hooks. OnInitialUpdate fills the step list, and SetCurrentStep then picks the row that
 * DrawBase paints highlighted, with earlier rows marked done and later ones greyed. An
 * accessibility factory, installed once, shows that painted list to screen readers as a list of
 * items, ahead of the page's real widgets. When the page is hidden, each item view's current row
 * is put aside and given back when the page shows again. Resizing places Exit and Stop along the
 * bottom.
 */
#include "QuenlyCommonBaseView.h"

#include "MainFrame.h"
#include "PaintedAccessible.h"
#include "UiThread.h"

#include <QAccessibleWidget>
#include <QHideEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>

namespace {
const QColor PANEL_EDGE(173, 178, 173);
const QColor PANEL_LIGHT(255, 254, 239);
const QColor BAND_COLOR(251, 211, 10);
const QColor DONE_TITLE(0, 91, 0);
const QColor LATER_TEXT(136, 136, 136);

// Panel style 0 shades from white to light cream, style 1 is white; both inside a grey line.
void DrawPanel(QPainter& p, const QRect& r, int style) {
    // An empty or inverted rectangle draws nothing, not even the grey line.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.fillRect(r, PANEL_EDGE);
    // The grey fill stays visible only in the one-pixel ring this inset leaves.
    const QRect inner = r.adjusted(1, 1, -1, -1);
    if (style == 0) {
        // QRect::bottom() is top + height - 1, so the gradient ends one past it and the last row
        // gets the full cream colour.
        QLinearGradient gradient(0, inner.top(), 0, inner.bottom() + 1);
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, PANEL_LIGHT);
        p.fillRect(inner, gradient);
    } else {
        p.fillRect(inner, Qt::white);
    }
}
// A page as accessibility clients see it: its widgets, and before them the painted step list, a
// list of the steps whose items carry the step's title as their name and its description; the
// current step is selected, a finished one checked.
class CStepPageAccessible : public QAccessibleWidget {
public:
    explicit CStepPageAccessible(CQuenlyCommonBaseView* page) : QAccessibleWidget(page) {
        m_stepList = CPaintedAccessible::Make(
            page, this, QAccessible::List,
            [](QAccessible::Text t) {
                return t == QAccessible::Name ? STEP_LIST_ACCESSIBLE_NAME : QString();
            },
            [page] {
                // The list covers the left panel from the top down to the last description. With
                // three steps that is 129 + 2 * 90 = 309, so it is 310 pixels high.
                return QRect(0, 0, CQuenlyCommonBaseView::LEFT_PANEL_WIDTH,
                             CQuenlyCommonBaseView::StepDescriptionRect(page->GetStepCount() - 1).bottom() +
                                 1);
            });
        auto* list = static_cast<CPaintedAccessible*>(QAccessible::accessibleInterface(m_stepList));
        // Items are made for all TAB_COUNT steps even if fewer were added. The state lambda marks
        // those beyond GetStepCount invisible.
        for (int i = 0; i < TAB_COUNT; ++i) {
            list->AddChild(
                QAccessible::ListItem,
                [page, i](QAccessible::Text t) {
                    if (t == QAccessible::Name)
                        return page->GetStepTitle(i);
                    if (t == QAccessible::Description)
                        return page->GetStepDescription(i);
                    return QString();
                },
                [i] {
                    // An item covers its title and its description together. Row 0 gives x
                    // 50..179, y 40..129.
                    return CQuenlyCommonBaseView::StepTitleRect(i).united(
                        CQuenlyCommonBaseView::StepDescriptionRect(i));
                },
                [page, i] {
                    QAccessible::State state;
                    state.invisible = i >= page->GetStepCount();
                    state.selectable = true;
                    state.selected = i == page->GetCurrentStep();
                    // Only steps before the current one read as checked. With the current step at
                    // 2, steps 0 and 1 are checked and step 2 is selected.
                    state.checkable = state.checked = i < page->GetCurrentStep();
                    return state;
                });
        }
    }
    // The page interface owns the painted list it created by id, so it deletes it here.
    ~CStepPageAccessible() override { QAccessible::deleteAccessibleInterface(m_stepList); }

    // The painted list is child 0 and every real widget child moves up by one. child, indexOfChild
    // and childAt must all use the same shift.
    int childCount() const override { return QAccessibleWidget::childCount() + 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::accessibleInterface(m_stepList)
                          : QAccessibleWidget::child(index - 1);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == QAccessible::accessibleInterface(m_stepList))
            return 0;
        const int index = QAccessibleWidget::indexOfChild(child);
        // A child that isn't found stays -1 rather than becoming 0, which would name the step
        // list.
        return index < 0 ? -1 : index + 1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* list = QAccessible::accessibleInterface(m_stepList);
        // The step list is hit-tested first because it lies over the left panel, where the widget
        // children could also answer.
        if (list && list->rect().contains(x, y))
            return list;
        return QAccessibleWidget::childAt(x, y);
    }

private:
    QAccessible::Id m_stepList;
};

QAccessibleInterface* StepPageAccessibleFactory(const QString& className, QObject* object) {
    // Qt also tries a widget's base class names, so derived step pages receive this interface as
    // well.
    if (className == QLatin1String("CQuenlyCommonBaseView") && object && object->isWidgetType())
        return new CStepPageAccessible(static_cast<CQuenlyCommonBaseView*>(object));
    return nullptr;
}
} // namespace

CQuenlyCommonBaseView::CQuenlyCommonBaseView(QWidget* parent) : QWidget(parent) {
    // The function-local static installs the factory only once, when the first page is built,
    // however many pages follow.
    static const bool accessibilityInstalled = [] {
        QAccessible::installFactory(StepPageAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessibilityInstalled);
    // DrawBase covers every pixel: the right panel starts at x 100 and the left panel spans
    // 0..200. Qt can therefore skip erasing the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    struct Spec {
        QPushButton** button;
        const char* text;
        int id;
    };
    // Each entry holds the address of the member to fill, so one loop makes, tags and stores all
    // five buttons.
    const Spec specs[] = {{&m_pNextButton, "Next", IDC_STEP_NEXT},
                          {&m_pBackButton, "Back", IDC_STEP_BACK},
                          {&m_pExitButton, "Exit", IDC_STEP_EXIT},
                          {&m_pStopButton, "Stop", IDC_STEP_STOP},
                          {&m_pPreviewButton, "Preview", IDC_STEP_PREVIEW}};
    for (const Spec& spec : specs) {
        auto* button = new QPushButton(QString::fromLatin1(spec.text), this);
        button->setProperty("commandId", spec.id);
        button->setAutoDefault(true); // Enter presses the focused button
        // This is the same 118 by 25 size that resizeEvent uses when it places Exit and Stop.
        button->resize(118, 25);
        *spec.button = button;
    }
    // Preview starts hidden; Next, Back, Exit and Stop start visible.
    m_pPreviewButton->hide();
    // The clicks go through virtual calls, so a derived step's overrides receive them.
    connect(m_pNextButton, &QPushButton::clicked, this, [this] { OnStepNext(); });
    connect(m_pBackButton, &QPushButton::clicked, this, [this] { OnStepBack(); });
    connect(m_pExitButton, &QPushButton::clicked, this, [this] { OnStepExit(); });
    connect(m_pStopButton, &QPushButton::clicked, this, [this] { OnStepStop(); });
    connect(m_pPreviewButton, &QPushButton::clicked, this, [this] { OnStepPreview(); });
    m_currentIcon = QPixmap(QStringLiteral(":/wizard/step_current.png"));
    m_doneIcon = QPixmap(QStringLiteral(":/wizard/step_done.png"));
    m_logo = QPixmap(QStringLiteral(":/wizard/logo.png"));
}

CQuenlyCommonBaseView::~CQuenlyCommonBaseView() = default;

// Any message other than WM_STEP_ACTIVATE returns 0.
qint64 CQuenlyCommonBaseView::HandleMessage(quint32 message, quint64, qint64) {
    if (message == WM_STEP_ACTIVATE)
        return OnStepActivate() ? 1 : 0;
    return 0;
}

void CQuenlyCommonBaseView::OnInitialUpdate() {
    const struct {
        QPushButton* button;
        const char* icon;
    } icons[] = {{m_pNextButton, "btn_next"},
                 {m_pBackButton, "btn_back"},
                 {m_pExitButton, "btn_exit"},
                 {m_pStopButton, "btn_stop"},
                 {m_pPreviewButton, "btn_preview"}};
    for (const auto& entry : icons) {
        entry.button->setIcon(QIcon(QStringLiteral(":/wizard/%1.png").arg(QLatin1String(entry.icon))));
        entry.button->setIconSize(QSize(16, 16));
    }
    // The lists are cleared first so that a second call does not add the steps twice.
    m_stepTitles.clear();
    m_stepDescriptions.clear();
    for (int i = 0; i < TAB_COUNT; ++i)
        AddStep(STEP_TITLES[i], STEP_DESCRIPTIONS[i]);
}

void CQuenlyCommonBaseView::AddStep(const QString& title, const QString& description) {
    m_stepTitles.append(title);
    m_stepDescriptions.append(description);
    update();
}

void CQuenlyCommonBaseView::SetTabOrder(std::initializer_list<QWidget*> widgets) {
    // The first widget is kept in a QPointer. If it is deleted, FocusFirstControl falls back to
    // focusing the page. An empty list clears the start point.
    m_pFirstInTabOrder = widgets.size() > 0 ? *widgets.begin() : nullptr;
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void CQuenlyCommonBaseView::FocusFirstControl() {
    ASSERT_UI_THREAD();
    QWidget* widget = m_pFirstInTabOrder;
    // The walk follows the focus chain from the start widget. It stops on leaving the page, on
    // coming back to the page itself, or after 1000 steps, which guards against a chain that never
    // returns. isVisibleTo(this) lets it pick a control while the page is still hidden.
    for (int steps = 0; widget && widget != this && isAncestorOf(widget) && steps < 1000;
         widget = widget->nextInFocusChain(), ++steps)
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(this)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    setFocus(Qt::OtherFocusReason);
}

QString CQuenlyCommonBaseView::GetStepTitle(int index) const {
    // QStringList::value returns an empty string for an index out of range, so callers need no
    // bounds check.
    return m_stepTitles.value(index);
}

QString CQuenlyCommonBaseView::GetStepDescription(int index) const {
    return m_stepDescriptions.value(index);
}

void CQuenlyCommonBaseView::SetCurrentStep(int index) {
    // No range check is done here. DrawBase only compares rows against it, so an index past the
    // list highlights nothing and marks every row done.
    m_nCurrentStep = index;
    update();
}

QPushButton* CQuenlyCommonBaseView::GetButton(int id) const {
    switch (id) {
    case IDC_STEP_NEXT:
        return m_pNextButton;
    case IDC_STEP_BACK:
        return m_pBackButton;
    case IDC_STEP_EXIT:
        return m_pExitButton;
    case IDC_STEP_STOP:
        return m_pStopButton;
    case IDC_STEP_PREVIEW:
        return m_pPreviewButton;
    default:
        return nullptr;
    }
}

CMainFrame* CQuenlyCommonBaseView::GetMainFrame() const {
    // The nearest CMainFrame ancestor wins. The global is used only when the page isn't parented
    // under a frame.
    for (QObject* p = parent(); p; p = p->parent())
        if (auto* frame = qobject_cast<CMainFrame*>(p))
            return frame;
    return g_pMainFrame.load();
}

void CQuenlyCommonBaseView::ShowNextButton() {
    // Each show or hide below checks for a null button, so it does nothing on a page whose button
    // is missing.
    ASSERT_UI_THREAD();
    if (m_pNextButton)
        m_pNextButton->show();
}
void CQuenlyCommonBaseView::HideNextButton() {
    ASSERT_UI_THREAD();
    if (m_pNextButton)
        m_pNextButton->hide();
}
void CQuenlyCommonBaseView::ShowBackButton() {
    ASSERT_UI_THREAD();
    if (m_pBackButton)
        m_pBackButton->show();
}
void CQuenlyCommonBaseView::HideBackButton() {
    ASSERT_UI_THREAD();
    if (m_pBackButton)
        m_pBackButton->hide();
}
void CQuenlyCommonBaseView::ShowExitButton() {
    ASSERT_UI_THREAD();
    if (m_pExitButton)
        m_pExitButton->show();
}
void CQuenlyCommonBaseView::HideExitButton() {
    ASSERT_UI_THREAD();
    if (m_pExitButton)
        m_pExitButton->hide();
}
void CQuenlyCommonBaseView::ShowStopButton() {
    ASSERT_UI_THREAD();
    if (m_pStopButton)
        m_pStopButton->show();
}
void CQuenlyCommonBaseView::HideStopButton() {
    ASSERT_UI_THREAD();
    if (m_pStopButton)
        m_pStopButton->hide();
}

void CQuenlyCommonBaseView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example when the window is minimised.
    // Switching tabs hides the page non-spontaneously, and only that case parks the rows.
    if (event->spontaneous())
        return; // the window went, not the page
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
        QItemSelectionModel* rows = view->selectionModel();
        if (!rows || !rows->currentIndex().isValid())
            continue;
        m_hiddenCurrentRows.emplace_back(view, rows->currentIndex());
        // NoUpdate clears only the current index. The selection stays as it is.
        rows->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

void CQuenlyCommonBaseView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A row that went while the page was hidden is not given back.
    for (const auto& [view, row] : std::exchange(m_hiddenCurrentRows, {}))
        if (view && row.isValid() && row.model() == view->model() && view->selectionModel() &&
            !view->currentIndex().isValid())
            view->selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
}

// Only Exit and Stop are placed here. For w = 800, Stop sits at 675 and Exit at 425 when Back is
// shown, or at 550 when it is hidden, leaving 7-pixel gaps between buttons.
void CQuenlyCommonBaseView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_pBackButton)
        return;
    const int w = width();
    const int h = height();
    // The page itself may not be shown yet: what counts is whether Back was hidden.
    const bool backShown = !m_pBackButton->isHidden();
    // Reading isHidden means a Back button hidden beforehand already moves Exit right, even before
    // the page is first shown.
    m_pExitButton->setGeometry(backShown ? w - 375 : w - 250, h - 47, 118, 25);
    m_pStopButton->setGeometry(w - 125, h - 47, 118, 25);
}

QRect CQuenlyCommonBaseView::StepTitleRect(int row) {
    // Corner points are inclusive, so every row is 130 wide. Row 0's title spans y 40..59 and row
    // 1's spans 130..149.
    return QRect(QPoint(50, TITLE_OFFSET + ROW_HEIGHT * row), QPoint(179, 59 + ROW_HEIGHT * row));
}

QRect CQuenlyCommonBaseView::StepDescriptionRect(int row) {
    return QRect(QPoint(50, 60 + ROW_HEIGHT * row), QPoint(179, 129 + ROW_HEIGHT * row));
}

void CQuenlyCommonBaseView::DrawBase(QPainter& p) {
    const QRect client = rect();
    // The right panel is painted first. The left panel, 200 wide, is painted over the 100..199
    // overlap.
    DrawPanel(p, QRect(QPoint(100, 0), client.bottomRight()), 0);
    DrawPanel(p, QRect(0, 0, LEFT_PANEL_WIDTH, client.height()), 1);

    QFont normal = font();
    QFont bold = normal;
    bold.setBold(true);
    for (int i = 0; i < int(m_stepTitles.size()); ++i) {
        const int c = m_nCurrentStep;
        p.setFont(normal);
        // The current row is blue with a red title, earlier rows are black with a dark green
        // title, and later rows are grey.
        p.setPen(i == c ? QColor(Qt::blue) : i < c ? QColor(Qt::black) : LATER_TEXT);
        p.drawText(StepDescriptionRect(i), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   m_stepDescriptions.value(i));
        p.setFont(bold);
        p.setPen(i == c ? QColor(Qt::red) : i < c ? DONE_TITLE : LATER_TEXT);
        p.drawText(StepTitleRect(i), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   m_stepTitles.value(i));
        // Icons are drawn only up to the current row: the current icon on it, the done icon on
        // earlier rows.
        if (i <= c)
            p.drawPixmap(20, 44 + ROW_HEIGHT * i, i == c ? m_currentIcon : m_doneIcon);
    }
    // This is a 10-pixel band along the bottom, right of the left panel.
    if (client.width() > LEFT_PANEL_WIDTH)
        p.fillRect(QRect(QPoint(LEFT_PANEL_WIDTH, client.height() - 10), client.bottomRight()), BAND_COLOR);
    // The logo stands 10 pixels above the bottom, below the step list: where the window is too low
    // for it, it shrinks, down to half its height, and then is left out, so that it never covers a
    // step's text.
    const QRect logo = LogoRect(client.height());
    if (!m_logo.isNull() && !logo.isEmpty())
        p.drawPixmap(logo, m_logo);
}

QRect CQuenlyCommonBaseView::LogoRect(int clientHeight) const {
    if (m_logo.isNull())
        return QRect();
    // With three steps the list ends at 310, so room = height - 330. A 100-pixel logo at height
    // 400 gets room 70 and is drawn 70 high at y 320.
    const int listBottom = m_stepTitles.isEmpty() ? 0 : StepDescriptionRect(GetStepCount() - 1).bottom() + 1;
    const int room = clientHeight - 10 - listBottom - LOGO_GAP;
    QSize size = m_logo.deviceIndependentSize().toSize();
    if (room < size.height())
        size = size.scaled(size.width(), std::max(room, 0), Qt::KeepAspectRatio);
    // This compares against the logo's own height. With room 40, a 100-pixel logo would shrink to
    // 40, under half its height, so no rectangle is returned.
    if (size.height() * 2 < m_logo.deviceIndependentSize().height())
        return QRect();
    return QRect(QPoint(10, clientHeight - 10 - size.height()), size);
}

void CQuenlyCommonBaseView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawBase(p);
}
