// The "&?" menu: the About box and the help.

#include "mainwindow/tform1.h"

#include "mainwindow/help_window.h"

#include <QCoreApplication>
#include <QDialog>

namespace kalepo {

void TForm1::connectHelp() {
    connect(ui.Infos1, &QAction::triggered, this, &TForm1::Infos1Click);
    connect(ui.Aidr1, &QAction::triggered, this, &TForm1::Aidr1Click);
}

void TForm1::Infos1Click() {
    if (!AboutBox && MakeAboutBox)
        AboutBox = MakeAboutBox();
    if (AboutBox)
        AboutBox->exec();
}

void TForm1::Aidr1Click() {
    if (!helpWindow_)
        helpWindow_ = new HelpWindow(this);
    // The help lies beside the program, wherever the program was started from.
    const QString folder =
        programFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder_;
    helpWindow_->showHelp(HelpFilePlaces(folder));
}

} // namespace kalepo
