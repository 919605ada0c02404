#pragma once
// The fonts, colours and pictures of the main window. The window is drawn with fixed colours
// and with fonts given as pixel heights, so these helpers turn them into Qt terms once.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QWidget;

namespace kalepo {

// "Arial": Liberation Sans has the same metrics, so texts fit the fields as designed.
QFont ArialFont(int pixelSize, bool bold = false);

// The desktop's sans-serif font at the given pixel height; the window's default font.
QFont DesktopSansFont(int pixelSize);

// Fills the widget's background with the colour (its own, not inherited by the fields).
void SetBackground(QWidget* widget, const QColor& colour);

// Sets the colour of the widget's text, whether it is a button caption or a field's text.
void SetTextColour(QWidget* widget, const QColor& colour);

// The picture of the desktop's icon theme under the freedesktop name, or the program's own
// picture of the same meaning (":/mainwindow/icons/<fallback>.png") when the theme lacks it.
QIcon ThemedIcon(const QString& themeName, const QString& fallback);

// The program's icon, at every size it is drawn in.
QIcon ProgramIcon();

} // namespace kalepo
