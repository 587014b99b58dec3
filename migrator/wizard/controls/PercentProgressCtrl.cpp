#include "PercentProgressCtrl.h"

#include "UiThread.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include <utility>

namespace {
class CPercentProgressAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit CPercentProgressAccessible(CPercentProgressCtrl* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    QString text(QAccessible::Text t) const override {
        const CPercentProgressCtrl* bar = Bar();
        switch (t) {
        case QAccessible::Name:
            if (!bar->GetWindowText().isEmpty())
                return bar->GetWindowText();
            return bar->accessibleName().isEmpty() ? PROGRESS_ACCESSIBLE_NAME : bar->accessibleName();
        case QAccessible::Value:
            return QString::number(bar->Percent()) + QLatin1Char('%');
        default:
            return QAccessibleWidget::text(t);
        }
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return Bar()->GetPos(); }
    void setCurrentValue(const QVariant&) override {} // shown, never set by the user
    QVariant maximumValue() const override { return Bar()->GetUpper(); }
    QVariant minimumValue() const override { return Bar()->GetLower(); }
    QVariant minimumStepSize() const override { return 0; }

private:
    const CPercentProgressCtrl* Bar() const { return static_cast<const CPercentProgressCtrl*>(object()); }
};

QAccessibleInterface* PercentProgressAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("CPercentProgressCtrl") && object && object->isWidgetType())
        return new CPercentProgressAccessible(static_cast<CPercentProgressCtrl*>(object));
    return nullptr;
}
} // namespace

CPercentProgressCtrl::CPercentProgressCtrl(QWidget* parent) : QWidget(parent) {
    static const bool accessibilityInstalled = [] {
        QAccessible::installFactory(PercentProgressAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessibilityInstalled);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CPercentProgressCtrl::~CPercentProgressCtrl() {
    m_bAlive = false;
}

void CPercentProgressCtrl::SetPos(int position) {
    if (IsUiThread()) {
        ShowPos(position);
        return;
    }
    {
        QMutexLocker lock(&m_workerLock);
        m_workerPos = position;
        m_bWorkerPosSet = true;
    }
    QueueWorkerChanges();
}

void CPercentProgressCtrl::SetWindowText(const QString& text) {
    if (IsUiThread()) {
        ShowText(text);
        return;
    }
    {
        QMutexLocker lock(&m_workerLock);
        m_workerText = text;
        m_bWorkerTextSet = true;
    }
    QueueWorkerChanges();
}

void CPercentProgressCtrl::SetProgress(int position, const QString& text) {
    if (IsUiThread()) {
        ShowText(text);
        ShowPos(position);
        return;
    }
    // Both under one lock: the call that shows them takes both or neither.
    {
        QMutexLocker lock(&m_workerLock);
        m_workerText = text;
        m_bWorkerTextSet = true;
        m_workerPos = position;
        m_bWorkerPosSet = true;
    }
    QueueWorkerChanges();
}

// A worker moves a bar several times per item, hundreds of items a second, and every call queued to
// this thread wakes it: on the development machine a call per move cost a migration a fifth of its
// time per item. One call at a time is queued; it shows the worker's latest position and caption
// when it runs, so anything the worker queues afterwards still finds them shown.
void CPercentProgressCtrl::QueueWorkerChanges() {
    if (m_bWorkerQueued.exchange(true))
        return;
    RunOnUiThread(this, [this] {
        m_bWorkerQueued = false;
        int position = 0;
        QString text;
        bool posSet = false;
        bool textSet = false;
        {
            QMutexLocker lock(&m_workerLock);
            position = m_workerPos;
            text = m_workerText;
            posSet = std::exchange(m_bWorkerPosSet, false);
            textSet = std::exchange(m_bWorkerTextSet, false);
        }
        if (textSet)
            ShowText(text);
        if (posSet)
            ShowPos(position);
    });
}

void CPercentProgressCtrl::ShowPos(int position) {
    m_nPos = position;
    update();
    NotifyValueChanged();
}

void CPercentProgressCtrl::ShowText(const QString& text) {
    m_strText = text;
    update();
    NotifyNameChanged();
}

void CPercentProgressCtrl::SetRange(int lower, int upper) {
    ASSERT_UI_THREAD();
    m_nLower = lower;
    m_nUpper = upper;
    update();
    NotifyValueChanged();
}

void CPercentProgressCtrl::NotifyValueChanged() {
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(this, m_nPos);
    QAccessible::updateAccessibility(&event);
}

void CPercentProgressCtrl::NotifyNameChanged() {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

int CPercentProgressCtrl::Percent() const {
    ASSERT_UI_THREAD();
    if (m_nUpper < 1)
        return 0;
    return int(qint64(m_nPos) * 100 / m_nUpper);
}

int CPercentProgressCtrl::FillRight(int clientWidth, int percent) {
    if (percent < 1 || clientWidth - 1 < 1)
        return 0;
    // The hundredth is the single-precision value, the product is taken in double and truncated:
    // a full bar of 200 pixels ends at 198, one pixel short of the border's interior.
    const double hundredth = double(0.01f);
    return int(double(clientWidth - 1) * percent * hundredth);
}

QString CPercentProgressCtrl::CaptionText() const {
    ASSERT_UI_THREAD();
    return QString::number(Percent()) + QStringLiteral("% ") + m_strText;
}

void CPercentProgressCtrl::paintEvent(QPaintEvent*) {
    const QRect client = rect();
    // Painted into a pixmap first, so that frequent updates from a worker do not flicker.
    QPixmap buffer(client.size() * devicePixelRatioF());
    buffer.setDevicePixelRatio(devicePixelRatioF());
    {
        QPainter p(&buffer);
        p.fillRect(client, Qt::white);
        p.setPen(Qt::black);
        p.drawRect(client.adjusted(0, 0, -1, -1));
        const int right = FillRight(client.width(), Percent());
        if (right > 1 && client.height() > 2) {
            const QRect fill(QPoint(1, 1), QPoint(right - 1, client.height() - 2));
            QLinearGradient gradient(fill.left(), 0, fill.right() + 1, 0);
            gradient.setColorAt(0, Qt::white);
            gradient.setColorAt(1, QColor(0, 255, 0));
            p.fillRect(fill, gradient);
        }
        p.setPen(Qt::black);
        p.setFont(font());
        p.drawText(client, Qt::AlignHCenter | Qt::TextWordWrap, CaptionText());
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}
