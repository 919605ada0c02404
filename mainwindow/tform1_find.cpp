// Find: the modeless find dialog and its search step over the titles, and the search in the
// entries' fields beside it.

#include "mainwindow/tform1.h"

#include "mainwindow/beside_placement.h"
#include "mainwindow/dialling_plan_settings.h"
#include "mainwindow/entry_search_dialog.h"
#include "mainwindow/find_dialog.h"
#include "mainwindow/find_keys.h"
#include "mainwindow/title_match.h"
#include "platform/code_page_text.h"

#include <QScreen>

namespace kalepo {

void TForm1::connectFind() {
    connect(ui.Chercher1, &QAction::triggered, this, &TForm1::Chercher1Click);
    connect(ui.Rechercherdanslesfiches1, &QAction::triggered, this,
            &TForm1::Rechercherdanslesfiches1Click);
}

void TForm1::Rechercherdanslesfiches1Click() {
    auto* box = findChild<EntrySearchDialog*>();
    if (!box) {
        box = new EntrySearchDialog(*model_, this);
        connect(box, &EntrySearchDialog::entryChosen, this, &TForm1::showFoundNode);
    }
    // Read at each opening, so that a change made to the settings file counts without a restart.
    box->openWith(ReadDiallingPlan(settings_));
}

FindDialog* TForm1::findDialog() {
    if (!FindDialog1) {
        FindDialog1 = new FindDialog(this);
        connect(FindDialog1, &FindDialog::findNext, this, &TForm1::FindDialog1Find);
        // Before the dialog exists it holds no text, so the tree's keys have nothing to repeat.
        connect(new FindKeys(ui.treev, FindDialog1), &FindKeys::findNext, this,
                &TForm1::FindDialog1Find);
    }
    return FindDialog1;
}

void TForm1::Chercher1Click() {
    // Opened beside the window, on its screen, so that it never hides the entry a hit shows;
    // once open it stays where the user leaves it.
    if (!findDialog()->isVisible()) {
        FindDialog1->adjustSize();
        if (const QScreen* screen = this->screen())
            FindDialog1->move(PlaceBeside(frameGeometry(), FindDialog1->frameGeometry().size(),
                                          screen->availableGeometry()));
    }
    FindDialog1->show();
    FindDialog1->raise();
    FindDialog1->activateWindow();
}

void TForm1::FindDialog1Find() {
    findDialog();
    const QString text = FindDialog1->findText();
    if (text.isEmpty())
        return;
    const std::size_t count = model_->tree().EntryCount();
    const int start = FindDialog1->Tag;
    if (start < 0 || static_cast<std::size_t>(start) >= count) {
        FindDialog1->Tag = 0;
        return;
    }
    const std::optional<std::string> bytes = ToCodePage(text);
    const std::optional<FoundTitle> found =
        bytes ? FindTitle(model_->tree(), static_cast<std::size_t>(start), *bytes,
                          {FindDialog1->wholeWord(), FindDialog1->matchCase()})
              : std::nullopt;
    if (!found) {
        FindDialog1->Tag = 0;
        return;
    }
    FindDialog1->Tag = static_cast<int>(found->index + 1);
    showFoundNode(found->node);
}

void TForm1::showFoundNode(const DirectoryNode* node) {
    if (!ui.treev->isEnabled() || !ui.treev->isVisible()) {
        ShowError("Impossible de focaliser une fenêtre désactivée ou invisible");
        return;
    }
    activateWindow();
    ui.treev->setFocus(Qt::OtherFocusReason);
    const QModelIndex index = model_->indexOf(node);
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        ui.treev->expand(parent);
    ui.treev->setCurrentIndex(index);
    ui.treev->scrollTo(index);
    TreeVClick();
}

} // namespace kalepo
