/*
 * Paints the backgrounds of the toolbar, the menu bar and the status bar from bitmaps under
 * ":/wizard/", and leaves every other element to a Fusion base style. drawControl sends CE_ToolBar
 * and CE_MenuBarEmptyArea to DrawBarBackground, and drawPrimitive sends PE_PanelMenuBar there too.
 * drawPrimitive sends PE_PanelStatusBar to DrawStatusBackground. The bitmaps are loaded again on
 * every paint.
 */
#include "CommandBarTheme.h"

#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>

namespace {
const QColor MENU_PLAIN_FILL(239, 246, 252);
// A resource that cannot be loaded gives a null pixmap.
QPixmap Band(const char* name) {
    return QPixmap(QStringLiteral(":/wizard/%1.png").arg(QLatin1String(name)));
}
} // namespace

CCommandBarTheme::CCommandBarTheme() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void CCommandBarTheme::DrawBarBackground(QPainter* painter, const QRect& rect, const QWidget* bar) const {
    const auto* toolBar = qobject_cast<const QToolBar*>(bar);
    // Only the toolbar titled "Standard" gets this band. Its width is stretched to the rect, but
    // the target is never shorter than the band, so a taller band keeps its height and runs below
    // the rect instead of being squeezed.
    if (toolBar && toolBar->windowTitle() == STANDARD_TOOLBAR_TITLE) {
        const QPixmap band = Band("bar_toolbar");
        painter->drawPixmap(
            QRect(rect.left(), rect.top(), rect.width(), std::max(rect.height(), band.height())), band);
        return;
    }
    // Any other toolbar and the menu bar reach this point; a null bar skips the fill and gets the
    // menu band.
    if (bar && !bar->isActiveWindow()) {
        painter->fillRect(rect, MENU_PLAIN_FILL);
        return;
    }
    const QPixmap band = Band("bar_menu");
    painter->drawPixmap(QRect(rect.left(), rect.top(), rect.width(), std::max(rect.height(), band.height())),
                        band);
}

void CCommandBarTheme::DrawStatusBackground(QPainter* painter, const QRect& rect) const {
    const QPixmap end = Band("bar_menu");
    const QPixmap band = Band("bar_status");
    // Example: a rect from 0 to 399 and a 20-pixel end piece give endLeft 380. The status band
    // fills 0 to 379, and the end piece is drawn unscaled at 380, cropped to the rect's height. If
    // the end piece is wider than the rect, the band's width clamps to 0.
    const int endLeft = rect.right() + 1 - end.width();
    painter->drawPixmap(QRect(rect.left(), rect.top(), std::max(0, endLeft - rect.left()), rect.height()),
                        band);
    painter->drawPixmap(endLeft, rect.top(), end, 0, 0, end.width(), rect.height());
}

void CCommandBarTheme::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
    switch (element) {
    case CE_ToolBar:
        return DrawBarBackground(painter, option->rect, widget);
    case CE_MenuBarEmptyArea:
        return DrawBarBackground(painter, option->rect, widget);
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void CCommandBarTheme::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const {
    if (element == PE_PanelStatusBar)
        return DrawStatusBackground(painter, option->rect);
    if (element == PE_PanelMenuBar)
        return DrawBarBackground(painter, option->rect, widget);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int CCommandBarTheme::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                  const QWidget* widget) const {
    // Toolbar items are spaced 3 pixels apart; every other metric comes from the base style.
    if (metric == PM_ToolBarItemSpacing)
        return 3;
    return QProxyStyle::pixelMetric(metric, option, widget);
}
