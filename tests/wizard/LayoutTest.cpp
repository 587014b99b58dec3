// The steps in the real main window at its smallest (600 x 450) and at a full screen (1280 x 800):
// whole button texts, long paths that keep their file name in view, the step texts clear of the
// logo, and the folder step's item list and preview each with room to show something.
#include "1QuenlyWelcomeView.h"
#include "2QuenlyFolderTreeView.h"
#include "FileGroupSupport.h"
#include "FileListGrid.h"
#include "ItemListWnd.h"
#include "ItemPreviewPane.h"
#include "SplitterCtrl.h"
#include "WizardFixture.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {
const QSize WINDOW_SIZES[] = {{600, 450}, {1280, 800}};

class LayoutTest : public WizardFixture {
protected:
    CMainFrame* Frame(const QSize& size) {
        CMainFrame* frame = m_frame ? m_frame.get() : MakeFrame();
        frame->resize(size);
        QApplication::processEvents();
        EXPECT_EQ(frame->size(), size);
        return frame;
    }
};
} // namespace

TEST_F(LayoutTest, StepOneShowsWholeTextsAndFileNames) {
    CMainFrame* frame = Frame(WINDOW_SIZES[0]);
    auto* step = qobject_cast<C1QuenlyWelcomeView*>(frame->m_pMainView->GetStepView(TAB_SELECT_FILES));
    const QString longPath =
        "/home/jane/archives/2019/mail/backup-of-the-old-server/notes/projects/report.nsf";
    step->m_pFileList->AddFileGroup(Group(DEFAULT_GROUP_NAME, {longPath}));

    for (const QSize& size : WINDOW_SIZES) {
        SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        Frame(size);
        QList<QPushButton*> buttons;
        for (int id : {IDC_COLLAPSE_ALL, IDC_EXPAND_ALL, IDC_ADD_FILES, IDC_ADD_DOMINO_FILES, IDC_REMOVE_FILE,
                       IDC_REMOVE_ALL_FILES})
            buttons << step->GetCommandButton(id);
        buttons << step->GetButton(IDC_STEP_PREVIEW) << step->GetButton(IDC_STEP_NEXT);
        for (QPushButton* button : buttons) {
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_TRUE(button->isVisible());
            EXPECT_GE(button->width(), button->sizeHint().width()) << "caption and icon whole";
            EXPECT_TRUE(step->rect().contains(button->geometry()));
            for (QPushButton* other : buttons)
                EXPECT_TRUE(other == button || !other->geometry().intersects(button->geometry()))
                    << other->text().toStdString();
        }
        // The path column ends inside the list, where a long path shows its file name (its middle
        // goes), and the whole path is the cell's tooltip.
        CFileListGrid* list = step->m_pFileList;
        EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
        EXPECT_LE(list->header()->sectionViewportPosition(1) + list->columnWidth(1),
                  list->viewport()->width());
        EXPECT_EQ(list->FileRow(0)->toolTip(1), longPath);
        // The logo keeps clear of the step texts.
        EXPECT_FALSE(
            step->LogoRect(step->height()).intersects(CQuenlyCommonBaseView::StepDescriptionRect(2)));
    }
    // At a full screen the logo shows.
    EXPECT_FALSE(step->LogoRect(step->height()).isEmpty());
}

TEST_F(LayoutTest, FolderStepGivesTheItemListAndThePreviewTheirShare) {
    CMainFrame* frame = Frame(WINDOW_SIZES[0]);
    frame->GoToNextStep(TAB_SELECT_FILES);
    auto* step = qobject_cast<C2QuenlyFolderTreeView*>(frame->m_pMainView->GetStepView(TAB_SELECT_FOLDERS));
    ASSERT_TRUE(WaitFor([&] { return !step->IsWorking(); }));
    QTableView* grid = step->GetItemList()->GetGrid();
    CItemListWnd* list = step->GetItemList();
    CItemPreviewPane* preview = step->GetPreviewPane();
    const int row = grid->verticalHeader()->defaultSectionSize();
    for (const QSize& size : WINDOW_SIZES) {
        SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        Frame(size);
        // The list shows at least two mail rows under its header, and the preview its header and
        // a line of the body.
        EXPECT_GE(grid->viewport()->height(), 2 * row);
        EXPECT_GE(preview->height(), CItemPreviewPane::HEADER_HEIGHT + grid->fontMetrics().height());
        // The columns fill the rows' width, the subject widest.
        int sum = 0;
        for (int column = 0; column < ITEM_GRID_COLUMNS; ++column) {
            sum += grid->columnWidth(column);
            EXPECT_LE(grid->columnWidth(column), grid->columnWidth(1));
        }
        EXPECT_EQ(sum, std::max(grid->viewport()->width(), ITEM_GRID_MIN_WIDTH));
    }
    // In the small window the two share the height; in the full one the preview keeps its 200
    // pixels and the list has the rest.
    Frame(WINDOW_SIZES[0]);
    EXPECT_LE(std::abs(list->height() - preview->height()), 1);
    Frame(WINDOW_SIZES[1]);
    EXPECT_EQ(preview->height(), SPLITTER_INITIAL_SIZE);
    EXPECT_GT(list->height(), preview->height());
}
