#include "PavrelEmlConverterGuiView.h"

#include "1QuenlyWelcomeView.h"
#include "QuenlyCommonBaseView.h"

#include <QAccessibleWidget>
#include <QLinearGradient>
#include <QPainter>
#include <QTabBar>

namespace {
constexpr int TAB_IMAGE_INDEX = 58;
const QString STEP_TAB_BAR_NAME = QStringLiteral("stepTabBar");

// The steps' tab bar is never shown: the step list on every page tells where the user is. Its tabs
// would read to screen readers as a second focus (the current tab says it has it); the bar reads as
// an empty list of tabs.
QAccessibleInterface* StepTabBarAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QTabBar") && object && object->objectName() == STEP_TAB_BAR_NAME)
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::PageTabList);
    return nullptr;
}
} // namespace

CPavrelEmlConverterGuiView::CPavrelEmlConverterGuiView(CMainFrame* frame,
                                                       std::vector<StepViewFactory> stepFactories)
    : QWidget(frame), m_pFrame(frame) {
    static const bool accessibilityInstalled = [] {
        QAccessible::installFactory(StepTabBarAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessibilityInstalled);
    m_pTabControl = new QTabWidget(this);
    m_pTabControl->setObjectName(QStringLiteral("stepTabs"));
    m_pTabControl->tabBar()->setObjectName(STEP_TAB_BAR_NAME);
    m_pTabControl->tabBar()->hide();
    // The tab bar is never seen, so neither it nor the tab control (whose focus goes to the bar)
    // takes the focus: Tab stays among the page's controls.
    m_pTabControl->setFocusPolicy(Qt::NoFocus);
    m_pTabControl->tabBar()->setFocusPolicy(Qt::NoFocus);
    m_pTabControl->setFocusProxy(nullptr);
    m_pTabControl->setDocumentMode(true);
    m_pTabControl->setGeometry(0, 0, 200, 200);
    connect(m_pTabControl, &QTabWidget::currentChanged, this, &CPavrelEmlConverterGuiView::OnTabChanged);
    const QString captions[] = {QString(), QStringLiteral("Folder Selection"),
                                QStringLiteral("Savinf Progress")};
    for (size_t i = 0; i < stepFactories.size(); ++i)
        AddViewTab(stepFactories[i], i < 3 ? captions[i] : QString(), TAB_IMAGE_INDEX);
    frame->m_pMainView = this;
}

CPavrelEmlConverterGuiView::~CPavrelEmlConverterGuiView() {
    disconnect(m_pTabControl, nullptr, this, nullptr);
}

bool CPavrelEmlConverterGuiView::AddViewTab(const StepViewFactory& factory, const QString& caption,
                                            int imageIndex) {
    CQuenlyCommonBaseView* view = factory ? factory() : nullptr;
    if (!view)
        return false;
    view->setObjectName(QStringLiteral("step%1").arg(m_pTabControl->count()));
    view->OnInitialUpdate();
    // Adding the first page selects it, which activates the first step.
    m_pTabControl->addTab(view, m_pFrame->m_imageList.GetIcon(imageIndex), caption);
    return true;
}

CQuenlyCommonBaseView* CPavrelEmlConverterGuiView::GetStepView(int tab) const {
    return qobject_cast<CQuenlyCommonBaseView*>(m_pTabControl->widget(tab));
}

void CPavrelEmlConverterGuiView::OnTabChanged(int index) {
    CQuenlyCommonBaseView* view = GetStepView(index);
    if (!view)
        return;
    m_pCurrentView = view;
    view->setFocus(Qt::OtherFocusReason);
    view->HandleMessage(WM_STEP_ACTIVATE);
    // The keyboard starts at the first control the activated step offers.
    view->FocusFirstControl();
    m_pFrame->UpdateCommandUI();
}

qint64 CPavrelEmlConverterGuiView::SendMessage(quint32 message, quint64 wParam, qint64) {
    switch (message) {
    case WM_GOTO_STEP:
        return OnGotoStep(qint64(wParam));
    case WM_STOP_PROCESS:
        if (m_pCurrentView)
            m_pCurrentView->OnStepStop();
        return 1;
    case WM_FILE_OPEN_NSF:
        return OnFileOpenNsf();
    case WM_LOCATE_NSF:
    case WM_ADD_DOMINO_FILES:
    case WM_START_EXPORT:
        return RelayToStep(message);
    default:
        return 0;
    }
}

qint64 CPavrelEmlConverterGuiView::OnGotoStep(qint64 tab) {
    const int count = m_pTabControl->count();
    if (count == 0)
        return 0;
    // The tab index travels as an unsigned parameter: a step below the first arrives as a huge number.
    const qint64 index = std::clamp<qint64>(qint32(tab), 0, count - 1);
    m_pTabControl->setCurrentIndex(int(index));
    return 0;
}

qint64 CPavrelEmlConverterGuiView::OnFileOpenNsf() {
    if (m_pTabControl->currentIndex() == TAB_SELECT_FILES)
        if (auto* first = qobject_cast<C1QuenlyWelcomeView*>(GetStepView(TAB_SELECT_FILES)))
            first->LocateNsfFile();
    return 1;
}

qint64 CPavrelEmlConverterGuiView::RelayToStep(quint32 message) {
    const qint64 result = message == WM_LOCATE_NSF ? 1 : 0;
    if (CQuenlyCommonBaseView* first = GetStepView(TAB_SELECT_FILES); first && first == m_pCurrentView) {
        first->HandleMessage(message);
        return result;
    }
    if (message == WM_START_EXPORT)
        if (CQuenlyCommonBaseView* second = GetStepView(TAB_SELECT_FOLDERS);
            second && second == m_pCurrentView)
            second->HandleMessage(message);
    return result;
}

void CPavrelEmlConverterGuiView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_pTabControl->setGeometry(0, 0, width(), height());
}

void CPavrelEmlConverterGuiView::paintEvent(QPaintEvent*) {
    // Shows only where no page covers the view: a yellow line around a white-to-cream shade.
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 255, 0));
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    QLinearGradient gradient(0, inner.top(), 0, inner.bottom() + 1);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor(255, 254, 239));
    p.fillRect(inner, gradient);
}
