#include "DialogSupport.h"

#include "OsMessageBox.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QString>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {
bool IsTab(const QKeyEvent* key) {
    return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
}

bool Forwards(const QKeyEvent* key) {
    return key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
}

// Moves the focus from `view` to the next or previous control of its dialog, as a plain Tab or
// Shift+Tab does once the view takes no Tab for itself.
void TabOnFrom(QAbstractItemView* view, bool forwards) {
    QKeyEvent tab(QEvent::KeyPress, forwards ? Qt::Key_Tab : Qt::Key_Backtab,
                  forwards ? Qt::NoModifier : Qt::ShiftModifier);
    QCoreApplication::sendEvent(view, &tab);
}

// The editing of a cell as Qt's own delegate does it, except Tab: the text typed is kept (as Return
// keeps it) and the focus goes on from the view, instead of into the next cell's editor.
class CTabLeavesDelegate : public QStyledItemDelegate {
public:
    explicit CTabLeavesDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), m_pView(view) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (IsTab(key)) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint); // the view has the focus again
                TabOnFrom(m_pView, Forwards(key));
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    QAbstractItemView* m_pView;
};

// Watches the dialog, for the keys its controls leave to it, and its lists and grids, for Ctrl+Tab.
class CDialogKeys : public QObject {
public:
    explicit CDialogKeys(QDialog* dialog) : QObject(dialog), m_pDialog(dialog) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched != m_pDialog) {
            // A list or a grid: Ctrl+Tab would stay in it (it moves nothing there); it leaves as Tab does.
            auto* view = qobject_cast<QAbstractItemView*>(watched);
            if (!view || !IsTab(key) || !(key->modifiers() & Qt::ControlModifier))
                return false;
            TabOnFrom(view, Forwards(key));
            return true;
        }
        // What reaches the dialog here, its focused control has left alone.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers != Qt::NoModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (QPushButton* button = ButtonToPress())
                button->click();
            return true;
        case Qt::Key_Escape:
            m_pDialog->reject();
            return true;
        default:
            return false;
        }
    }

private:
    // The focused push button; else the default button (a wizard moves that role from page to page).
    QPushButton* ButtonToPress() const {
        auto* focused = qobject_cast<QPushButton*>(m_pDialog->focusWidget());
        if (focused && focused->window() == m_pDialog)
            return focused->isEnabled() && focused->isVisible() ? focused : nullptr;
        for (QPushButton* button : m_pDialog->findChildren<QPushButton*>())
            if (button->window() == m_pDialog && button->isDefault() && button->isVisible())
                return button->isEnabled() ? button : nullptr;
        return nullptr;
    }

    QDialog* m_pDialog;
};
} // namespace

void ShowWarning(const QString& text) {
    OsMessageBox(text, QString(), MB_OK | MB_ICONEXCLAMATION);
}

void UseDialogKeys(QDialog* dialog) {
    auto* keys = new CDialogKeys(dialog);
    dialog->installEventFilter(keys);
    // No button takes the default role for having the focus (an auto-default button would, and keep
    // it in a dialog that has no default button of its own): Enter finds the focused button itself.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->window() == dialog)
            button->setAutoDefault(false);
    for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
        if (view->window() != dialog) // a combo box's drop-down list, say
            continue;
        view->setTabKeyNavigation(false);
        view->installEventFilter(keys);
        QAbstractItemDelegate* delegate = view->itemDelegate();
        if (delegate && delegate->metaObject() == &QStyledItemDelegate::staticMetaObject) {
            view->setItemDelegate(new CTabLeavesDelegate(view));
            if (delegate->parent() == view)
                delete delegate;
        }
    }
}

void NameControl(QWidget* control, const QString& visibleText) {
    QString name = visibleText;
    name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    name = name.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    control->setAccessibleName(name);
    // The text field inside an editable combo box or a date picker is what a screen reader lands on.
    for (QLineEdit* field : control->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        field->setAccessibleName(name);
}

QString OneLineName(const QString& text) {
    return text.simplified();
}

QLabel* NewLabelFor(const QString& text, QWidget* control) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(control);
    NameControl(control, text);
    return label;
}

void FitColumnsToHeadings(QAbstractItemView* view, QHeaderView* header) {
    int width = 0;
    for (int section = 0; section < header->count(); ++section) {
        header->resizeSection(section, qMax(header->sectionSize(section), header->sectionSizeHint(section)));
        width += header->sectionSize(section);
    }
    width += 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    view->setMinimumWidth(qMax(view->minimumWidth(), width));
}
