#pragma once
// The painting of the main frame's bars with our own bitmaps: the toolbar "Standard" gets its band
// stretched over its width, the menu bar a plain light fill while its window is inactive and its band
// otherwise, the status bar its band with the menu band's end piece at the right. Set as the style of
// those bars only; everything else is painted as the base style does.
#include <QProxyStyle>

inline const QString STANDARD_TOOLBAR_TITLE = QStringLiteral("Standard");

class CCommandBarTheme : public QProxyStyle {
    Q_OBJECT
public:
    CCommandBarTheme();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

    // The bar backgrounds, for callers that paint a bar area of their own.
    void DrawBarBackground(QPainter* painter, const QRect& rect, const QWidget* bar) const;
    void DrawStatusBackground(QPainter* painter, const QRect& rect) const;
};
