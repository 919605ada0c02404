// The floor under the start-up benchmark: the same main window, its controls, fonts, colours and
// pictures made and painted by Qt with the same 100 entries put straight into its tree, and
// nothing of the program's own start-up work (no settings read, no file loaded or stamped, no
// folder's lock, no single-instance lock or hand-over channel, no translation). Ended at the first
// paint of its tree, as the two other windows are.

#include "first_paint_exit.h"
#include "mainwindow/tform1.h"
#include "outline/directory_model.h"
#include "sample_directory.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    kalepo::TForm1 window;
    window.model().replaceTree(kalepo::bench::SampleDirectory(100));
    // The status bar as the program's start fills it, so that the same text is painted.
    window.setStatusPanelText(1, QStringLiteral("100 items"));
    window.setStatusPanelText(2, QStringLiteral("13/12/2026     "));
    kalepo::bench::ExitAtFirstPaintOfTree(window);
    window.show();
    return QApplication::exec();
}
