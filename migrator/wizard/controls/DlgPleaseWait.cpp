#include "DlgPleaseWait.h"

#include "DialogSupport.h"
#include "PercentProgressCtrl.h"
#include "UiThread.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {
const QColor WAIT_BACKGROUND(255, 254, 239);
}

CWaitLabel::CWaitLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void CWaitLabel::paintEvent(QPaintEvent*) {
    QPixmap buffer(size() * devicePixelRatioF());
    buffer.setDevicePixelRatio(devicePixelRatioF());
    {
        QPainter p(&buffer);
        p.fillRect(rect(), WAIT_BACKGROUND);
        p.setPen(Qt::black);
        p.setFont(font());
        // Texts from outside (folder names) are drawn as they are: never read as markup or mnemonics.
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}

CDlgPleaseWait::CDlgPleaseWait(QWidget* parent) : QDialog(parent) {
    setWindowTitle(WAIT_DIALOG_CAPTION);
    setModal(false);
    m_pProgress = new CPercentProgressCtrl(this);
    m_pProgress->setFixedHeight(22);
    m_pLabel = new CWaitLabel(this);
    m_pLabel->setMinimumSize(360, 70);
    m_pStopButton = new QPushButton(WAIT_STOP_TEXT, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(m_pLabel, 1);
    layout->addWidget(m_pProgress);
    layout->addWidget(m_pStopButton, 0, Qt::AlignHCenter);
    connect(m_pStopButton, &QPushButton::clicked, this, &CDlgPleaseWait::OnStop);
    // Stop is the dialog's one command: Enter presses it when it has the focus, and Escape asks for
    // it too (reject) rather than hiding the dialog while its worker goes on.
    UseDialogKeys(this);
    m_nTimerId = startTimer(WAIT_DIALOG_TIMER_MS);
}

CDlgPleaseWait::~CDlgPleaseWait() {
    m_bAlive = false;
}

void CDlgPleaseWait::SetProgressPos(int position) {
    // The bar takes a worker's positions itself, one queued call at a time showing the latest (a
    // worker listing a folder moves it once per entry, thousands of times a second).
    m_pProgress->SetPos(position);
}

void CDlgPleaseWait::UpdateScanStatus(int folders, int items, const QString& lastFolder) {
    RunOnUiThread(this, [this, folders, items, lastFolder] {
        const QString status = FormatScanStatus(folders, items, lastFolder);
        m_pLabel->setText(status);
        m_pLabel->setAccessibleName(OneLineName(status));
        m_pLabel->repaint();
    });
}

void CDlgPleaseWait::SetMessage(const QString& text) {
    ASSERT_UI_THREAD();
    m_strMessage = text;
}

QString CDlgPleaseWait::GetMessage() const {
    ASSERT_UI_THREAD();
    return m_strMessage;
}

void CDlgPleaseWait::OnStop() {
    ASSERT_UI_THREAD();
    if (m_pTargetWindow)
        m_pTargetWindow->OnStopProcess();
}

void CDlgPleaseWait::reject() {
    OnStop();
}

void CDlgPleaseWait::ResetLabel() {
    m_pLabel->setText(WAIT_LABEL_TEXT);
    m_pLabel->setAccessibleName(QString()); // the text itself
    m_pLabel->update();
}

void CDlgPleaseWait::showEvent(QShowEvent* event) {
    ResetLabel();
    QDialog::showEvent(event);
}

void CDlgPleaseWait::hideEvent(QHideEvent* event) {
    ResetLabel();
    QDialog::hideEvent(event);
}

void CDlgPleaseWait::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_nTimerId)
        return QDialog::timerEvent(event);
    if (isVisible() && !m_bBusy)
        hide();
}

void CDlgPleaseWait::paintEvent(QPaintEvent*) {
    QPixmap buffer(size() * devicePixelRatioF());
    buffer.setDevicePixelRatio(devicePixelRatioF());
    {
        QPainter p(&buffer);
        const QRect r = rect();
        p.fillRect(r, Qt::black);
        p.fillRect(r.adjusted(1, 1, -1, -1), QColor(255, 255, 0));
        const QRect inner = r.adjusted(2, 2, -2, -2);
        QLinearGradient gradient(0, inner.top(), 0, inner.bottom() + 1);
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, WAIT_BACKGROUND);
        p.fillRect(inner, gradient);
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}
