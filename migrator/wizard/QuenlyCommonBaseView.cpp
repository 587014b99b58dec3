/*
 * The base of each wizard page: it paints a white left panel with the list of steps and a shaded
 * right panel, owns the five command buttons wired to virtual handlers, and answers
 * WM_STEP_ACTIVATE through OnStepActivate. The buttons exist from construction, so a subclass may
 * use them in its own OnInitialUpdate and resizeEvent. OnInitialUpdate gives the buttons icons and
 * fills the step titles and descriptions; after that a subclass picks its row with SetCurrentStep.
 * The step lists and m_nCurrentStep are all the row painting reads, and each change to them calls
 * update() so the page repaints.
 */
#include "QuenlyCommonBaseView.h"

#include "MainFrame.h"

#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>

namespace {
const QColor PANEL_EDGE(173, 178, 173);
const QColor PANEL_LIGHT(255, 254, 239);
const QColor BAND_COLOR(251, 211, 10);
const QColor DONE_TITLE(0, 91, 0);
const QColor LATER_TEXT(136, 136, 136);

// Panel style 0 shades from white to light cream, style 1 is white; both inside a grey line.
void DrawPanel(QPainter& p, const QRect& r, int style) {
    // An empty or inverted rectangle draws nothing; for the right panel this happens on a page 100
    // pixels wide or less.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // The whole rectangle is filled grey first, and the inner fill leaves a one-pixel grey frame
    // around it.
    p.fillRect(r, PANEL_EDGE);
    const QRect inner = r.adjusted(1, 1, -1, -1);
    if (style == 0) {
        // A vertical gradient. QRect's bottom() is the last row inside, so bottom()+1 lets the
        // cream end land on that last row.
        QLinearGradient gradient(0, inner.top(), 0, inner.bottom() + 1);
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, PANEL_LIGHT);
        p.fillRect(inner, gradient);
    } else {
        p.fillRect(inner, Qt::white);
    }
}
} // namespace

CQuenlyCommonBaseView::CQuenlyCommonBaseView(QWidget* parent) : QWidget(parent) {
    // Qt does not clear the background before paintEvent, so any pixel DrawBase leaves unpainted
    // keeps whatever was there before.
    setAttribute(Qt::WA_OpaquePaintEvent);
    struct Spec {
        QPushButton** button;
        const char* text;
        int id;
    };
    // Each entry ties a member to its label and command id. The id is stored as the button's
    // "commandId" property, and GetButton maps the same ids back to these members.
    const Spec specs[] = {{&m_pNextButton, "Next", IDC_STEP_NEXT},
                          {&m_pBackButton, "Back", IDC_STEP_BACK},
                          {&m_pExitButton, "Exit", IDC_STEP_EXIT},
                          {&m_pStopButton, "Stop", IDC_STEP_STOP},
                          {&m_pPreviewButton, "Preview", IDC_STEP_PREVIEW}};
    for (const Spec& spec : specs) {
        auto* button = new QPushButton(QString::fromLatin1(spec.text), this);
        button->setProperty("commandId", spec.id);
        // A starting size only; the base and subclass resizeEvent handlers give the final
        // geometry.
        button->resize(118, 25);
        *spec.button = button;
    }
    // Preview starts hidden, and a step that wants it must show it itself.
    m_pPreviewButton->hide();
    // The lambdas call the virtual handlers, so a subclass's override runs. With this as the
    // context object, the connections end when the page is destroyed.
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

// The parameters are ignored. The result is 1 only when the message is WM_STEP_ACTIVATE and
// OnStepActivate accepts; otherwise it is 0.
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
        // The file name comes from the entry, e.g. "btn_next" gives ":/wizard/btn_next.png", and
        // the icon is shown at 16 by 16.
        entry.button->setIcon(QIcon(QStringLiteral(":/wizard/%1.png").arg(QLatin1String(entry.icon))));
        entry.button->setIconSize(QSize(16, 16));
    }
    // Cleared first, so a second call rebuilds the TAB_COUNT rows instead of appending a second
    // copy of them.
    m_stepTitles.clear();
    m_stepDescriptions.clear();
    for (int i = 0; i < TAB_COUNT; ++i)
        AddStep(STEP_TITLES[i], STEP_DESCRIPTIONS[i]);
}

// The two lists stay the same length, with row i of each being one step. Each call schedules a
// repaint.
void CQuenlyCommonBaseView::AddStep(const QString& title, const QString& description) {
    m_stepTitles.append(title);
    m_stepDescriptions.append(description);
    update();
}

// There is no range check. Rows before the index draw as done, the row equal to it as current, and
// later rows greyed; an index past the last row shows every row as done.
void CQuenlyCommonBaseView::SetCurrentStep(int index) {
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

// Returns the nearest CMainFrame among the page's ancestors. While the page is not yet under one,
// the global g_pMainFrame is used instead; it may be null, so callers test the result.
CMainFrame* CQuenlyCommonBaseView::GetMainFrame() const {
    for (QObject* p = parent(); p; p = p->parent())
        if (auto* frame = qobject_cast<CMainFrame*>(p))
            return frame;
    return g_pMainFrame.load();
}

void CQuenlyCommonBaseView::ShowNextButton() {
    if (m_pNextButton)
        m_pNextButton->show();
}
void CQuenlyCommonBaseView::HideNextButton() {
    if (m_pNextButton)
        m_pNextButton->hide();
}
void CQuenlyCommonBaseView::ShowBackButton() {
    if (m_pBackButton)
        m_pBackButton->show();
}
// Hiding or showing Back does not move Exit by itself: resizeEvent reads Back's state only at the
// next resize.
void CQuenlyCommonBaseView::HideBackButton() {
    if (m_pBackButton)
        m_pBackButton->hide();
}
void CQuenlyCommonBaseView::ShowExitButton() {
    if (m_pExitButton)
        m_pExitButton->show();
}
void CQuenlyCommonBaseView::HideExitButton() {
    if (m_pExitButton)
        m_pExitButton->hide();
}
void CQuenlyCommonBaseView::ShowStopButton() {
    if (m_pStopButton)
        m_pStopButton->show();
}
void CQuenlyCommonBaseView::HideStopButton() {
    if (m_pStopButton)
        m_pStopButton->hide();
}

// Stop goes at the right edge, and Exit one slot (125 pixels) to its left, or two slots when Back
// takes the middle. E.g. width 800 with Back shown puts Exit at x 425 and Stop at x 675, each 118
// wide with a 7-pixel gap, their bottoms 22 pixels above the page's bottom. Subclasses place the
// other buttons after this.
void CQuenlyCommonBaseView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Nothing to place if the buttons were not created.
    if (!m_pBackButton)
        return;
    const int w = width();
    const int h = height();
    // The page itself may not be shown yet: what counts is whether Back was hidden.
    const bool backShown = !m_pBackButton->isHidden();
    m_pExitButton->setGeometry(backShown ? w - 375 : w - 250, h - 47, 118, 25);
    m_pStopButton->setGeometry(w - 125, h - 47, 118, 25);
}

// A QRect built from two points includes both corners, so the title box spans x 50 to 179 (130
// wide) and ends at y 59 of its row. Rows repeat every ROW_HEIGHT pixels.
QRect CQuenlyCommonBaseView::StepTitleRect(int row) {
    return QRect(QPoint(50, TITLE_OFFSET + ROW_HEIGHT * row), QPoint(179, 59 + ROW_HEIGHT * row));
}

// The description fills y 60 to 129 of its row (70 pixels), just under the title, and wraps within
// the same 130-pixel width.
QRect CQuenlyCommonBaseView::StepDescriptionRect(int row) {
    return QRect(QPoint(50, 60 + ROW_HEIGHT * row), QPoint(179, 129 + ROW_HEIGHT * row));
}

void CQuenlyCommonBaseView::DrawBase(QPainter& p) {
    const QRect client = rect();
    // The right panel starts at x 100 and the left panel is painted after it, so where the two
    // overlap the white left panel shows.
    DrawPanel(p, QRect(QPoint(100, 0), client.bottomRight()), 0);
    DrawPanel(p, QRect(0, 0, LEFT_PANEL_WIDTH, client.height()), 1);

    QFont normal = font();
    QFont bold = normal;
    bold.setBold(true);
    // The current row has blue text under a red title; earlier rows have black text under a dark
    // green title; later rows are grey. value(i) gives an empty string if the lists differ in
    // length.
    for (int i = 0; i < int(m_stepTitles.size()); ++i) {
        const int c = m_nCurrentStep;
        p.setFont(normal);
        p.setPen(i == c ? QColor(Qt::blue) : i < c ? QColor(Qt::black) : LATER_TEXT);
        p.drawText(StepDescriptionRect(i), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   m_stepDescriptions.value(i));
        p.setFont(bold);
        p.setPen(i == c ? QColor(Qt::red) : i < c ? DONE_TITLE : LATER_TEXT);
        p.drawText(StepTitleRect(i), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   m_stepTitles.value(i));
        // Only done rows and the current row get a marker, at x 20 to the left of the text.
        if (i <= c)
            p.drawPixmap(20, 44 + ROW_HEIGHT * i, i == c ? m_currentIcon : m_doneIcon);
    }
    // A yellow band 10 pixels high along the bottom, to the right of the left panel. It is skipped
    // when the page is no wider than that panel.
    if (client.width() > LEFT_PANEL_WIDTH)
        p.fillRect(QRect(QPoint(LEFT_PANEL_WIDTH, client.height() - 10), client.bottomRight()), BAND_COLOR);
    // The logo sits 10 pixels from the left edge with its bottom 10 pixels above the page's
    // bottom. A logo that failed to load is skipped.
    if (!m_logo.isNull())
        p.drawPixmap(10, client.height() - 10 - m_logo.height(), m_logo);
}

void CQuenlyCommonBaseView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // DrawBase draws the whole page each time, and Qt clips the drawing to the region being
    // repainted.
    DrawBase(p);
}
