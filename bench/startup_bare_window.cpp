// The baseline of the start-up benchmark: the least a Qt main window of the same kind needs, a
// menu bar, a status bar and a tree view of 100 rows, ended at the first paint of its tree.

#include "first_paint_exit.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTreeView>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    for (const char* title : {"&Fichier", "&Edition", "A&ide"})
        window.menuBar()->addMenu(QString::fromUtf8(title))->addAction(QStringLiteral("Ouvrir"));
    window.statusBar()->showMessage(QStringLiteral("0 items"));
    auto* view = new QTreeView;
    auto* model = new QStandardItemModel(view);
    for (int i = 0; i < 100; ++i)
        model->appendRow(new QStandardItem(QStringLiteral("Entrée %1").arg(i)));
    view->setModel(model);
    view->setHeaderHidden(true);
    window.setCentralWidget(view);
    window.resize(620, 480);
    kalepo::bench::FirstPaintExit firstPaint;
    view->viewport()->installEventFilter(&firstPaint);
    window.show();
    return QApplication::exec();
}
