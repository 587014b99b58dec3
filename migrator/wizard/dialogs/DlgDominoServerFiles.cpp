#include "DlgDominoServerFiles.h"

#include "DialogSupport.h"
#include "DlgSelectDatabaseFiles.h"
#include "MailboxNameCombo.h"
#include "MainFrame.h"
#include "NotesThreadScope.h"
#include "UiThread.h"
#include "WizardTypes.h"

#include "LotusNotesReaderDomino.h"
#include "OsMessageBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

QString g_strDominoServer;

namespace {
IDominoServerListing* g_pProgramListing = nullptr;

// The server list notes while it handles a key itself: the selection the arrow keys, Home, End,
// Page Up and Down or a typed name move lists no server on the way.
class CServerList : public QTreeWidget {
public:
    bool IsHandlingKey() const { return m_bHandlingKey; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const QScopedValueRollback<bool> handling(m_bHandlingKey, true);
        QTreeWidget::keyPressEvent(event);
    }

private:
    bool m_bHandlingKey = false;
};

template <class List = QTreeWidget> List* NewList(const QString& heading) {
    auto* list = new List;
    list->setHeaderLabels({heading});
    list->setColumnWidth(0, 200);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    NameControl(list, heading);
    FitColumnsToHeadings(list, list->header());
    return list;
}

bool ListHolds(const QTreeWidget* list, const QString& upper) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).toUpper() == upper)
            return true;
    return false;
}
} // namespace

void SetDominoServerListing(IDominoServerListing* listing) {
    g_pProgramListing = listing;
}

IDominoServerListing* GetDominoServerListing() {
    return g_pProgramListing;
}

CDlgDominoServerFiles::CDlgDominoServerFiles(QWidget* parent)
    : QDialog(parent), m_pListing(g_pProgramListing) {
    setWindowTitle(DOMINO_FILES_TITLE);
    m_editServer = new QLineEdit;
    NameControl(m_editServer, DOMINO_SERVER_ENTRY_NAME);
    m_buttonAddServer = new QPushButton(QStringLiteral("Add &Domino Server"));
    m_listServers = NewList<CServerList>(DOMINO_SERVER_LIST_HEADING);
    m_buttonSearch = new QPushButton(QStringLiteral("&Search Domino Server"));
    m_buttonStop = new QPushButton(QStringLiteral("Stop"));
    m_buttonStop->hide();
    m_labelStatus = new QLabel;
    m_labelStatus->setTextFormat(Qt::PlainText);
    m_animation = new QProgressBar;
    m_animation->setTextVisible(false);
    m_animation->setRange(0, 1);
    NameControl(m_animation, DOMINO_ANIMATION_NAME);
    m_listDatabases = NewList(DOMINO_DATABASE_LIST_HEADING);
    m_buttonSelectAll = new QPushButton(QStringLiteral("Select A&ll"));
    m_buttonUnselectAll = new QPushButton(QStringLiteral("&Un Select All"));
    m_checkMailboxName = new QCheckBox(MAILBOX_NAME_CHECK_TEXT);
    m_comboMailboxName = new CMailboxNameCombo;
    m_comboMailboxName->AddString(MAILBOX_NAME_PLACEHOLDER);
    m_buttonAdd = new QPushButton(QStringLiteral("&Add"));
    m_buttonFinish = new QPushButton(QStringLiteral("&Finish"));

    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(m_editServer, 1);
    serverRow->addWidget(m_buttonAddServer);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_buttonSearch);
    searchRow->addWidget(m_buttonStop);
    searchRow->addWidget(m_labelStatus, 1);
    searchRow->addWidget(m_animation);
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_listServers);
    lists->addWidget(m_listDatabases);
    auto* checkRow = new QHBoxLayout;
    checkRow->addStretch();
    checkRow->addWidget(m_buttonSelectAll);
    checkRow->addWidget(m_buttonUnselectAll);
    auto* endRow = new QHBoxLayout;
    endRow->addStretch();
    endRow->addWidget(m_buttonAdd);
    endRow->addWidget(m_buttonFinish);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(serverRow);
    layout->addLayout(searchRow);
    layout->addLayout(lists);
    layout->addLayout(checkRow);
    layout->addWidget(m_checkMailboxName);
    layout->addWidget(m_comboMailboxName);
    layout->addLayout(endRow);

    connect(m_buttonAddServer, &QPushButton::clicked, this, &CDlgDominoServerFiles::OnAddDominoServer);
    connect(m_buttonSearch, &QPushButton::clicked, this, &CDlgDominoServerFiles::OnSearchDominoServer);
    connect(m_buttonStop, &QPushButton::clicked, this, &CDlgDominoServerFiles::OnStop);
    // A server is listed on a click (once the button is let go), on Enter or Space, and when a screen
    // reader selects it; the arrow keys only move the selection, so going down the list lists nothing
    // on the way.
    connect(m_listServers, &QTreeWidget::itemSelectionChanged, this,
            &CDlgDominoServerFiles::OnServerSelectionChanged);
    m_listServers->installEventFilter(this);
    m_listServers->viewport()->installEventFilter(this);
    connect(m_buttonSelectAll, &QPushButton::clicked, this, [this] { OnSelectAll(true); });
    connect(m_buttonUnselectAll, &QPushButton::clicked, this, [this] { OnSelectAll(false); });
    connect(m_buttonAdd, &QPushButton::clicked, this, &CDlgDominoServerFiles::OnAdd);
    connect(m_buttonFinish, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_checkMailboxName, &QCheckBox::toggled, m_comboMailboxName, &QWidget::setEnabled);
    connect(m_comboMailboxName, &CMailboxNameCombo::DropDownOpening, this,
            &CDlgDominoServerFiles::OnMailboxDropDown);
    // Enter presses the focused button; there is no default button, so Enter anywhere else presses
    // none and never ends the dialog. Escape ends it as the close box does.
    UseDialogKeys(this);
}

CDlgDominoServerFiles::~CDlgDominoServerFiles() {
    EndWorker();
}

void CDlgDominoServerFiles::EndWorker() {
    if (!m_pWorker)
        return;
    if (m_listingStop)
        m_listingStop->Stop(); // ends the listing at its next database
    m_pWorker->wait();
    m_pWorker.reset();
}

void CDlgDominoServerFiles::SetOwner(IDominoFileGroupOwner* view) {
    m_pOwnerView = view;
    m_pOwnerDialog = nullptr;
    m_nOwnerKind = 1;
}

void CDlgDominoServerFiles::SetOwner(CDlgSelectDatabaseFiles* dialog) {
    m_pOwnerDialog = dialog;
    m_pOwnerView = nullptr;
    m_nOwnerKind = 0;
}

void CDlgDominoServerFiles::showEvent(QShowEvent* event) {
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CDlgDominoServerFiles::OnInitDialog() {
    g_pDominoDialogFrame = g_pMainFrame.load();
    m_editServer->setText(LOCAL_COMPUTER_SERVER_NAME);
    if (m_pGroupNames)
        for (const QString& name : *m_pGroupNames)
            if (!IsDefaultGroupName(name))
                m_comboMailboxName->AddMissingNames({name});
    m_comboMailboxName->SelectPlaceholder();
    m_checkMailboxName->setChecked(false);
    m_comboMailboxName->setEnabled(false);
    m_checkMailboxName->setEnabled(m_nOwnerKind != 0);
}

void CDlgDominoServerFiles::closeEvent(QCloseEvent* event) {
    if (m_bBusy) {
        ShowWarning(DOMINO_WAIT_FOR_SEARCH);
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CDlgDominoServerFiles::reject() {
    if (m_bBusy) {
        ShowWarning(DOMINO_WAIT_FOR_SEARCH);
        return;
    }
    QDialog::reject();
}

bool CDlgDominoServerFiles::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_listServers && event->type() == QEvent::KeyPress)
        return ServerListKey(static_cast<QKeyEvent*>(event));
    if (watched != m_listServers->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // While a worker runs the list keeps the server it shows: a press changes nothing.
        if (m_bBusy)
            return true;
        m_bPressing = true;
        break;
    case QEvent::MouseButtonRelease: {
        const bool pressed = std::exchange(m_bPressing, false);
        if (m_bBusy)
            return true;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!pressed || mouse->button() != Qt::LeftButton)
            break;
        // A click: the press selected the server under it, which is listed now that the button is
        // let go. On empty space no server is chosen, so the databases of the last one go.
        if (!m_listServers->itemAt(mouse->position().toPoint())) {
            const QScopedValueRollback<bool> quiet(m_bSelectingQuietly, true);
            m_listServers->clearSelection();
        }
        OnServerClick();
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool CDlgDominoServerFiles::ServerListKey(QKeyEvent* event) {
    const int key = event->key();
    // Tab and Shift+Tab leave the list as always, to Stop while a worker runs.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return false;
    if (m_bBusy) {
        // The list keeps showing the server it lists: its keys go on to the dialog as from any other
        // control, so Escape says to wait and Enter presses no button.
        event->ignore();
        return true;
    }
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool list = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    if (!list || !plain)
        return false;
    QTreeWidgetItem* current = m_listServers->currentItem();
    if (!current)
        return true;
    if (!current->isSelected()) {
        const QScopedValueRollback<bool> quiet(m_bSelectingQuietly, true);
        current->setSelected(true);
    }
    OnServerClick();
    return true;
}

void CDlgDominoServerFiles::OnServerSelectionChanged() {
    if (m_bSelectingQuietly)
        return;
    if (m_bBusy) {
        // A change the list took while a worker runs (an accessibility client's) is undone: the
        // databases shown always belong to the server shown selected.
        RestoreServerSelection();
        return;
    }
    // A press lists once the button is let go; the keys only move the selection. What is left is a
    // screen reader's selection, its click.
    if (m_bPressing || static_cast<CServerList*>(m_listServers)->IsHandlingKey())
        return;
    OnServerClick();
}

void CDlgDominoServerFiles::RestoreServerSelection() {
    const QScopedValueRollback<bool> quiet(m_bSelectingQuietly, true);
    QTreeWidgetItem* held = nullptr;
    for (int i = 0; i < m_listServers->topLevelItemCount() && !m_strHeldServer.isEmpty(); ++i)
        if (m_listServers->topLevelItem(i)->text(0) == m_strHeldServer)
            held = m_listServers->topLevelItem(i);
    if (held)
        m_listServers->setCurrentItem(held);
    else
        m_listServers->clearSelection();
}

void CDlgDominoServerFiles::SetBusyLook(bool busy) {
    // The server list stays enabled, so the keyboard stays where it is; it takes no change while a
    // worker runs (see eventFilter, ServerListKey and OnServerSelectionChanged).
    if (busy) {
        const QList<QTreeWidgetItem*> selected = m_listServers->selectedItems();
        m_strHeldServer = selected.isEmpty() ? QString() : selected.first()->text(0);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{m_editServer, m_buttonFinish, m_buttonAdd,
                                                            m_buttonAddServer, m_buttonSearch, m_animation,
                                                            m_listDatabases})
        control->setEnabled(!busy);
    m_labelStatus->clear();
    m_buttonStop->setVisible(busy);
    m_buttonSearch->setVisible(!busy);
    if (!busy)
        m_animation->setRange(0, 1); // stopped
}

void CDlgDominoServerFiles::OnAddDominoServer() {
    const QString text = m_editServer->text();
    if (text.isEmpty()) {
        ShowWarning(DOMINO_NO_SERVER_NAME);
        return;
    }
    const QString upper = text.toUpper();
    if (ListHolds(m_listServers, upper)) {
        ShowWarning(upper + DOMINO_SERVER_LISTED);
        return;
    }
    m_listServers->insertTopLevelItem(0, new QTreeWidgetItem({upper}));
}

void CDlgDominoServerFiles::OnSearchDominoServer() {
    SetBusyLook(true);
    if (OsMessageBox(DOMINO_SEARCH_QUESTION, QString(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
        SetBusyLook(false);
        return;
    }
    m_labelStatus->setText(DOMINO_SEARCHING);
    StartWorker(Work::Search);
}

void CDlgDominoServerFiles::OnServerClick() {
    m_listDatabases->clear();
    m_strListedServer.clear();
    const QList<QTreeWidgetItem*> selected = m_listServers->selectedItems();
    if (selected.isEmpty() || selected.first()->text(0).isEmpty())
        return;
    SetBusyLook(true);
    g_strDominoServer = selected.first()->text(0);
    m_strListedServer = g_strDominoServer;
    m_labelStatus->setText(DOMINO_LISTING);
    StartWorker(Work::Listing);
}

void CDlgDominoServerFiles::StartWorker(Work work) {
    if (m_pWorker) { // an earlier worker has reported; let its thread end before the next one starts
        m_pWorker->wait();
        m_pWorker.reset();
    }
    m_bBusy = true;
    m_work = work;
    m_animation->setRange(0, 0); // playing
    m_results.clear();
    IDominoServerListing* listing = m_pListing;
    const QString server = g_strDominoServer;
    m_listingStop = work == Work::Listing && listing ? listing->NewReaderStop() : StopToken();
    const StopToken stop = m_listingStop;
    m_pWorker.reset(QThread::create([this, listing, work, server, stop] {
        NotesThreadScope notes;
        if (!listing)
            return;
        if (work == Work::Search) {
            listing->EnumerateDominoServers(&m_results);
        } else {
            QStringList names;
            listing->EnumerateServerFiles(server, &m_results, &names, stop);
        }
    }));
    // Runs on this dialog's thread once the worker has ended, so everything it wrote is complete.
    connect(m_pWorker.get(), &QThread::finished, this, &CDlgDominoServerFiles::OnWorkerFinished);
    // Closing the main window waits for every worker it knows, this one too.
    if (CMainFrame* frame = g_pDominoDialogFrame)
        frame->RegisterWorker(m_pWorker.get());
    m_pWorker->start();
}

void CDlgDominoServerFiles::OnWorkerFinished() {
    ASSERT_UI_THREAD();
    const Work work = m_work;
    m_animation->setRange(0, 1);
    if (work == Work::Search) {
        for (const QString& name : std::as_const(m_results)) {
            const QString upper = name.toUpper();
            if (!ListHolds(m_listServers, upper))
                m_listServers->insertTopLevelItem(0, new QTreeWidgetItem({upper}));
        }
        // A search that failed, or left out names it could not read, says so beside what it found.
        const QString error = m_pListing ? m_pListing->GetLastErrorText() : QString();
        if (!error.isEmpty())
            ShowWarning(error);
    } else if (work == Work::Listing) {
        for (const QString& path : std::as_const(m_results)) {
            auto* row = new QTreeWidgetItem({path});
            row->setCheckState(0, Qt::Checked);
            m_listDatabases->insertTopLevelItem(0, row);
        }
        // The databases the listing passed over are named even when others were listed. A listing
        // the user stopped says nothing more; one that found nothing says so.
        const QString error = m_pListing ? m_pListing->GetReaderErrorText() : QString();
        const bool stopped = m_listingStop && m_listingStop->IsStopped();
        if (!error.isEmpty())
            ShowWarning(error);
        else if (m_results.isEmpty() && !stopped)
            ShowWarning(NO_DATABASE_ON_SERVER_ERROR);
    }
    m_bBusy = false;
    m_work = Work::None;
    m_listingStop.reset();
    SetBusyLook(false);
}

void CDlgDominoServerFiles::OnStop() {
    const int answer = OsMessageBox(DOMINO_STOP_QUESTION, QString(), MB_YESNO | MB_ICONEXCLAMATION);
    // Only a listing on the main reader can be stopped; the server search runs on a reader of its own.
    // While the question was open the listing may have ended, and then there is nothing to stop.
    if (answer == IDYES && m_bBusy && m_work == Work::Listing && m_listingStop)
        m_listingStop->Stop();
}

void CDlgDominoServerFiles::OnSelectAll(bool check) {
    for (int i = 0; i < m_listDatabases->topLevelItemCount(); ++i)
        m_listDatabases->topLevelItem(i)->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
}

void CDlgDominoServerFiles::OnMailboxDropDown() {
    m_comboMailboxName->clear();
    m_comboMailboxName->AddString(MAILBOX_NAME_PLACEHOLDER);
    for (int i = m_listDatabases->topLevelItemCount() - 1; i >= 0; --i) {
        const QTreeWidgetItem* row = m_listDatabases->topLevelItem(i);
        if (row->checkState(0) == Qt::Checked)
            m_comboMailboxName->AddString(MailboxNameFromPath(row->text(0)));
    }
    if (m_pGroupNames)
        m_comboMailboxName->AddMissingNames(*m_pGroupNames);
    m_comboMailboxName->SelectPlaceholder();
}

void CDlgDominoServerFiles::OnAdd() {
    QStringList paths;
    for (int i = 0; i < m_listDatabases->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_listDatabases->topLevelItem(i);
        if (row->checkState(0) == Qt::Checked)
            paths.append(row->text(0));
    }
    if (paths.isEmpty()) {
        ShowWarning(DOMINO_NO_FILE_CHECKED);
        return;
    }
    QString name, message;
    if (ChosenGroupName(m_checkMailboxName, m_comboMailboxName, true, &name, &message) !=
        GroupNameRule::Accepted) {
        ShowWarning(message);
        return;
    }
    // The databases shown belong to the server they were listed for (the arrow keys may have moved
    // the selection on since).
    QString server = m_strListedServer;
    if (server.compare(LOCAL_COMPUTER_SERVER_NAME, Qt::CaseInsensitive) == 0)
        server.clear();
    if (m_nOwnerKind == 1) {
        if (m_pOwnerView)
            m_pOwnerView->AddDominoFileGroup(name, server, paths);
    } else if (m_pOwnerDialog) {
        m_pOwnerDialog->AddServerFiles(server, paths);
    }
    ShowWarning(DOMINO_FILES_ADDED);
    m_listDatabases->clear();
}
