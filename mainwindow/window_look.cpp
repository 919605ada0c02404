/*
 * Turns the window's design into Qt terms: fonts take pixel heights, the colour helpers change a
 * copy of the widget's palette and set it back, and themed icons put off the theme lookup until
 * first drawn.
 */
#include "mainwindow/window_look.h"

#include "mainwindow/lazy_icon.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace kalepo {

QFont ArialFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont DesktopSansFont(int pixelSize) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    return font;
}

void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without it, the Window colour set above is not painted behind a widget that does not fill
    // its own background.
    widget->setAutoFillBackground(true);
}

void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, colour);
    // Text colours entry fields' contents, ButtonText button captions and WindowText labels, so
    // one call covers each kind of widget.
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QIcon ThemedIcon(const QString& themeName, const QString& fallback) {
    // Looked up and decoded only when first drawn: most of these pictures sit in menus.
    return LazyIcon([themeName, fallback] {
        // The program's own picture is only shown when the theme has no icon under that name.
        return QIcon::fromTheme(themeName,
                                QIcon(QStringLiteral(":/mainwindow/icons/%1.png").arg(fallback)));
    });
}

QIcon ProgramIcon() {
    QIcon icon;
    icon.addFile(QStringLiteral(":/mainwindow/icons/kalepo-32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/mainwindow/icons/kalepo.png"), QSize(48, 48));
    return icon;
}

} // namespace kalepo
