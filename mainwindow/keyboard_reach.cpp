#include "mainwindow/keyboard_reach.h"

#include "mainwindow/tform1.h"

#include <QShortcut>

#include <iterator>

namespace kalepo {

namespace {

// The order in which the controls are laid out: the title, the fields from top to bottom and,
// row by row, left before right, each followed by its button, the memos, the Enregistrer and
// Annuler bar, the toolbar from left to right and the tree, and round again to the title, which
// has the focus when the window opens.
void FollowTheLayoutWithTab(TForm1& window) {
    Ui::TForm1& ui = window.ui;
    for (QToolButton* button : {ui.SpeedButton1, ui.SpeedButton2, ui.SpeedButton3, ui.SpeedButton4,
                                ui.SpeedButton5, ui.SpeedButton6})
        // Reached by Tab and pressed by Space; a click with the mouse still leaves the focus
        // in the field where the user was typing.
        button->setFocusPolicy(Qt::TabFocus);
    QWidget* const order[] = {
        ui.itemname,     ui.Edit1, ui.SpeedButton1, ui.Edit2, ui.SpeedButton2, ui.Edit3,
        ui.SpeedButton3, ui.Edit4, ui.SpeedButton4, ui.Edit5, ui.SpeedButton5, ui.Edit6,
        ui.SpeedButton6, ui.Memo1, ui.Memo2,        ui.b_enr, ui.b_ann,        ui.BitBtn1,
        ui.BitBtn2,      ui.raz,   ui.BitBtn4,      ui.treev,
    };
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    // Otherwise the first control made would have it: a toolbar button.
    ui.itemname->setFocus();
}

// The tree's pop-up menu holds commands found nowhere else (Couper, Coller, "<-"). Shift+F10 and
// the context menu key open it on the node with the focus, as a right click opens it on the node
// under the pointer; with no such node, as a click on empty space does.
void OpenPopupMenuFromTheKeyboard(TDATreeView* view) {
    for (const QKeySequence& keys :
         {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)}) {
        auto* shortcut = new QShortcut(keys, view, nullptr, nullptr, Qt::WidgetShortcut);
        QObject::connect(shortcut, &QShortcut::activated, view, [view] {
            const QModelIndex current = view->currentIndex();
            // Points are the viewport's, as for a click; (-1, -1) lies on no node.
            const QPoint at =
                current.isValid() ? view->visualRect(current).center() : QPoint(-1, -1);
            emit view->customContextMenuRequested(at);
        });
    }
}

} // namespace

void ReachEveryCommandFromTheKeyboard(TForm1& window) {
    FollowTheLayoutWithTab(window);
    OpenPopupMenuFromTheKeyboard(window.ui.treev);
}

} // namespace kalepo
