// Entry editing: browse, edit and create modes, held in the controls' own states.
//   browse: title read-only, add buttons off, Enregistrer/Annuler hidden, tree enabled
//   edit:   title read-only, Enregistrer/Annuler shown, tree disabled
//   create: title editable; the add buttons come on with the first change of the title

#include "mainwindow/tform1.h"

#include "mainwindow/undo_stack.h"

#include "directory/entry_fields.h"
#include "platform/code_page_text.h"

#include <cstring>

namespace kalepo {

namespace {

std::string Bytes(const QLineEdit* field) {
    return ToCodePage(field->text()).value_or(std::string());
}

} // namespace

void TForm1::connectEditing() {
    for (QLineEdit* field : entryFields())
        connect(field, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
    connect(ui.Memo1, &QPlainTextEdit::textChanged, this, &TForm1::Edit1Change);
    connect(ui.Memo2, &QPlainTextEdit::textChanged, this, &TForm1::Edit1Change);
    connect(ui.itemname, &QLineEdit::textChanged, this, &TForm1::itemnameChange);
    connect(ui.treev, &QTreeView::clicked, this, &TForm1::TreeVClick);
    // The shown entry follows the selection in browse mode, by mouse and by keyboard, so that an
    // edit always goes into the entry on screen.
    connect(ui.treev->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!removing_ && !titleEditable() && !ui.b_enr->isVisibleTo(this) &&
                    current.isValid())
                    TreeVClick();
            });
    // A shown entry that leaves the tree (deleted, moved, the directory replaced) leaves the
    // fields empty and nothing selected: nothing on screen may belong to no entry, and the
    // selection the view picks meanwhile is not what the user chose.
    connect(model_, &DirectoryModel::nodeAboutToBeDeleted, this, [this] { removing_ = true; });
    auto forgetShownIfGone = [this] {
        removing_ = false;
        if (showing_ && !shownNode_.isValid()) {
            clearShownEntry();
            // The highlight too: a row left highlighted would not be what the commands act on.
            ui.treev->selectionModel()->clear();
        }
    };
    connect(model_, &DirectoryModel::nodeDeleted, this, forgetShownIfGone);
    connect(model_, &QAbstractItemModel::modelReset, this, forgetShownIfGone);
    connect(ui.raz, &QPushButton::clicked, this, &TForm1::razClick);
    // The commands that take memory for the directory run as commands: running out of it shows
    // "Mémoire insuffisante" and leaves the directory and what was typed as they were.
    auto asCommand = [this](void (TForm1::*handler)()) {
        return [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); };
    };
    connect(ui.BitBtn1, &QPushButton::clicked, this, asCommand(&TForm1::BitBtn1Click));
    connect(ui.BitBtn2, &QPushButton::clicked, this, asCommand(&TForm1::BitBtn2Click));
    connect(ui.AjouterItem1, &QAction::triggered, this, asCommand(&TForm1::AjouterItem1Click));
    connect(ui.AjouterEnfant1, &QAction::triggered, this, asCommand(&TForm1::AjouterEnfant1Click));
    connect(ui.b_enr, &QPushButton::clicked, this, asCommand(&TForm1::b_enrClick));
    connect(ui.b_ann, &QPushButton::clicked, this, &TForm1::b_annClick);
}

QList<QLineEdit*> TForm1::entryFields() const {
    return {ui.Edit1, ui.Edit2, ui.Edit3, ui.Edit4, ui.Edit5, ui.Edit6};
}

DirectoryNode* TForm1::selectedNode() const {
    return model_->nodeOf(ui.treev->currentIndex());
}

EntryFields TForm1::fieldsOnScreen() const {
    EntryFields f;
    f.TelPrive = Bytes(ui.Edit1);
    f.TelPro = Bytes(ui.Edit2);
    f.TelFax = Bytes(ui.Edit3);
    f.TelMobile = Bytes(ui.Edit4);
    f.Mail = Bytes(ui.Edit5);
    f.Web = Bytes(ui.Edit6);
    f.Adresse = ui.Memo1->storedText();
    f.Notes = ui.Memo2->storedText();
    return f;
}

void TForm1::showFields(const EntryFields& f) {
    ui.Edit1->setText(FromCodePage(f.TelPrive));
    ui.Edit2->setText(FromCodePage(f.TelPro));
    ui.Edit3->setText(FromCodePage(f.TelFax));
    ui.Edit4->setText(FromCodePage(f.TelMobile));
    ui.Edit5->setText(FromCodePage(f.Mail));
    ui.Edit6->setText(FromCodePage(f.Web));
    ui.Memo1->setStoredText("");
    ui.Memo2->setStoredText("");
    ui.Memo1->setStoredText(f.Adresse);
    ui.Memo2->setStoredText(f.Notes);
}

void TForm1::TreeVClick() {
    if (ui.BitBtn1->isEnabled())
        return; // create mode: a click only chooses where the new entry goes
    DirectoryNode* node = selectedNode();
    if (!node)
        return;
    ui.Edit1->setReadOnly(true); // showing in progress: the change handler ignores what follows
    ui.itemname->setText(FromCodePage(node->title()));
    showFields(ShowRecord(node->record()));
    ui.Edit1->setReadOnly(false);
    // In create mode the shown entry is only a template for the new one.
    showing_ = !titleEditable();
    shownNode_ =
        showing_ ? QPersistentModelIndex(ui.treev->currentIndex()) : QPersistentModelIndex();
}

void TForm1::Edit1Change() {
    if (ui.Edit1->isReadOnly())
        return;
    if (ui.BitBtn1->isEnabled())
        return;
    if (ui.itemname->text().isEmpty())
        return;
    ui.b_enr->setVisible(true);
    ui.b_ann->setVisible(true);
    ui.treev->setEnabled(false);
}

void TForm1::itemnameChange() {
    if (ui.itemname->isReadOnly())
        return;
    setAddCommandsEnabled(true);
}

void TForm1::setAddCommandsEnabled(bool enabled) {
    ui.BitBtn1->setEnabled(enabled);
    ui.BitBtn2->setEnabled(enabled);
    ui.AjouterItem1->setEnabled(enabled);
    ui.AjouterEnfant1->setEnabled(enabled);
}

bool TForm1::PendingChanges() const {
    return ui.BitBtn1->isEnabled() || ui.b_enr->isVisibleTo(this);
}

bool TForm1::AbandonPendingChanges() {
    if (!PendingChanges())
        return true;
    return Dialogs().question(MessageKind::Confirmation,
                              QStringLiteral("Abandonner les modifications en cours ??")) !=
           Answer::No;
}

void TForm1::razClick() {
    if (!AbandonPendingChanges())
        return;
    setTitleEditable(true);
    ui.itemname->setFocus();
    raz2();
}

void TForm1::raz2() {
    ui.BitBtn1->setEnabled(false);
    ui.BitBtn2->setEnabled(false);
    ui.b_enr->setVisible(false);
    ui.b_ann->setVisible(false);
    // Leaving an edit through here gives the tree back, as Enregistrer and Annuler do.
    ui.treev->setEnabled(true);
    showing_ = false;
    shownNode_ = QPersistentModelIndex();
    ui.itemname->setText(QString());
    for (QLineEdit* field : entryFields())
        field->setText(QString());
    ui.Memo1->setStoredText("");
    ui.Memo2->setStoredText("");
}

void TForm1::clearShownEntry() {
    // An edit of an entry that is gone has nowhere to go: edit mode ends as "Annuler" ends it.
    ui.b_enr->setVisible(false);
    ui.b_ann->setVisible(false);
    ui.treev->setEnabled(true);
    showing_ = false;
    shownNode_ = QPersistentModelIndex();
    ui.Edit1->setReadOnly(true);
    ui.itemname->setText(QString());
    showFields(EntryFields{});
    ui.Edit1->setReadOnly(false);
}

std::unique_ptr<EntryRecord> TForm1::recordFromFields() const {
    auto record = std::make_unique<EntryRecord>();
    StoreFields(*record, fieldsOnScreen());
    return record;
}

void TForm1::finishAdd(DirectoryNode* added) {
    setAddCommandsEnabled(false);
    setTitleEditable(false);
    showItemCount();
    // The new entry becomes the selected one, and so the one shown (the shown entry follows the
    // selection in browse mode), so that what is shown is what gets edited next.
    ui.treev->setCurrentIndex(model_->indexOf(added));
}

void TForm1::BitBtn1Click() {
    if (ui.itemname->text().isEmpty()) {
        Dialogs().notice(MessageKind::Error, QStringLiteral("Pas de nom pour l'item"));
        return;
    }
    const std::string title = ToCodePage(ui.itemname->text()).value_or(std::string());
    // After the last sibling of the selected node: the last child of its parent.
    DirectoryNode* reference = selectedNode();
    finishAdd(
        addThroughSteps(reference ? reference->parent() : nullptr, title, recordFromFields()));
}

void TForm1::BitBtn2Click() {
    const std::string title = ToCodePage(ui.itemname->text()).value_or(std::string());
    // With no node selected (an empty tree among others) the entry goes to the top level.
    finishAdd(addThroughSteps(selectedNode(), title, recordFromFields()));
}

void TForm1::AjouterItem1Click() {
    if (ui.BitBtn1->isEnabled())
        BitBtn1Click();
}

void TForm1::AjouterEnfant1Click() {
    if (ui.BitBtn1->isEnabled())
        BitBtn2Click();
}

void TForm1::b_enrClick() {
    if (ui.itemname->text().isEmpty())
        return;
    if (DirectoryNode* node = model_->nodeOf(shownNode_)) {
        const EntryRecord former = node->record();
        EntryRecord record = former;
        StoreFields(record, fieldsOnScreen());
        // Fields typed back to what they held change nothing: no step, no change to save.
        if (std::memcmp(&record, &former, sizeof record) != 0) {
            undo_->perform([&] {
                // The step is made first: once the record is stored, keeping it cannot fail.
                std::unique_ptr<UndoStep> step = FieldsStep(node, node->storedRecord());
                model_->tree().SetRecord(node, record);
                return step;
            });
        }
    }
    ui.b_enr->setVisible(false);
    ui.b_ann->setVisible(false);
    ui.treev->setEnabled(true);
}

void TForm1::b_annClick() {
    ui.b_enr->setVisible(false);
    ui.b_ann->setVisible(false);
    ui.treev->setEnabled(true);
    TreeVClick();
}

} // namespace kalepo
