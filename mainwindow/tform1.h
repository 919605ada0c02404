#pragma once
// The main window. Its controls come from tform1.ui and keep the names the rest of the program
// knows them by (ui.treev, ui.itemname, ui.Edit1, ui.b_enr, ui.Charger1...). This file builds
// the window; the commands behind its controls live in the other tform1_*.cpp files.

#include "contact/modem_line.h"
#include "directory/entry_fields.h"
#include "directory/pair_stamp.h"
#include "directory/stamped_pair.h"
#include "mainwindow/disk_change.h"
#include "outline/directory_model.h"
#include "platform/ini_profile.h"
#include "platform/user_dialogs.h"
#include "ui_tform1.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPrinter>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QSessionManager;

namespace kalepo {

class FindDialog;
class HelpWindow;
class PairWatcher;
class StampCompleter;
class SyncSession;
struct SyncPlan;
enum class SyncCaller;
class UndoStack;
class WindowChanges;
struct ShownEntry;
class PrintSource;

// An error that stops a command of the window, with the text the error box shows.
struct CommandError {
    explicit CommandError(QString message) : text(std::move(message)) {}
    QString text;
};

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Every control, menu and menu item of the window, by its name.
    Ui::TForm1 ui;

    // The tree's pop-up menu (items ui.AjouterItem1 ... ui.N11); it opens on a right click in
    // ui.treev and emits popupAboutToOpen() first.
    QMenu* PopupMenu1 = nullptr;

    // The call timer's one-second tick; stopped until the timer button starts it.
    QTimer* Timer1 = nullptr;

    // The file dialogs' settings, handed to Dialogs().openFile / saveFile. Their initial folder
    // is filled in at start-up; the save dialog's file name by the command that opens it.
    FileDialogSettings OpenDialog1;
    FileDialogSettings SaveDialog1;

    // The title field is read-only on a tooltip-coloured background, or editable on the
    // fields' white; the two always change together.
    void setTitleEditable(bool editable);
    bool titleEditable() const;

    // The status bar's three panels: 0 the hints, 1 the item count, 2 the date.
    void setStatusPanelText(int panel, const QString& text);
    QString statusPanelText(int panel) const;
    QLabel* statusPanel(int panel) const;

    // The tree item under the pointer at the last right click (invalid over empty space);
    // valid while the pop-up menu opens and while its command runs.
    QPersistentModelIndex popupTarget() const { return popupTarget_; }

signals:
    // The pop-up menu is about to open: its items may still be enabled or disabled.
    void popupAboutToOpen();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // ---------------------------------------------------------------------------------------
    // Command handlers (defined in the tform1_*.cpp files)
    // ---------------------------------------------------------------------------------------
public:
    // The memos hold at most this many stored characters, a line break counting as two.
    static constexpr int kMemoMaxLength = 255;
    // What the title field holds. A title of a pair written elsewhere may be longer: the field
    // shows its start, and the commands that take the entry on screen take all of it.
    static constexpr int kTitleMaxLength = 255;

    // The directory on screen: the tree the outline view shows.
    DirectoryModel& model() { return *model_; }

    // The full path of the directory's outline file; empty while it has no file.
    QString CurrentFile;
    // A subtree cut and waiting to be pasted.
    bool PastePending = false;

    // Start-up and settings (tform1_startup.cpp). FormCreate runs once, before the first show:
    // it reads the settings file, restores the placement, marks the dialling way and reopens
    // the last directory. WriteSettings writes all its keys in one go, or none: it throws
    // CommandError when they cannot be written.
    void FormCreate(const QString& settingsPath, const QString& programFolder);
    void WriteSettings();

    // Entry editing (tform1_editing.cpp).
    void TreeVClick();
    void Edit1Change();
    void itemnameChange();
    void razClick();
    void raz2();
    void BitBtn1Click();
    void BitBtn2Click();
    void AjouterItem1Click();
    void AjouterEnfant1Click();
    void b_enrClick();
    void b_annClick();
    // Create mode with the add buttons on, or edit mode.
    bool PendingChanges() const;
    // True when there is nothing pending or the user agrees to drop it.
    bool AbandonPendingChanges();

    // File commands and closing (tform1_files.cpp). Failures throw; RunCommand shows them.
    void Charger1Click();
    // "&Charger" with the file already chosen (named on the command line, or handed over by a
    // second copy of the program): the same steps, questions and saves, without the dialog.
    void OpenDirectoryFile(const QString& path);
    void Sauver1Click();
    void Sauversous1Click();
    void Nouveau1Click();
    void Quitter1Click();
    // False when the user chose to go back to the window (another program changed the pair):
    // the command that ran it stops there.
    bool AutomaticSave();
    // The close sequence: true when the window may close.
    bool FormClose();
    // The desktop session ends: a named directory is saved and the settings written without a
    // question; an unnamed one with entries gets the save dialog when `mayShowWindows` (asked of
    // the session) allows it.
    void KeepDirectoryAtSessionEnd(const std::function<bool()>& mayShowWindows);
    // Runs a command, showing the error that stops it; false when one did.
    bool RunCommand(const std::function<void()>& command);

    // The pair on disk and the window's tree (tform1_pair.cpp). The window remembers the pair
    // it loaded or saved last and whether its tree changed since, so that it never writes over
    // another program's save unseen, and loads such a save again at once when it has nothing of
    // its own to lose.
    // Saves the tree under CurrentFile by the rules of disk_change.h; false when the user chose
    // to go back to the window.
    bool SavePair(SaveOccasion occasion);
    // Whether the tree was changed in the window since it was loaded or saved.
    bool ChangedInWindow() const;
    // Looks at the pair on disk now, as the watch on it does: loads it again when another
    // program changed it and the window has no changes.
    void PairMayHaveChanged();

    // Tree commands (tform1_tree.cpp): they act on the selected node, never on the node a
    // right click pointed at, which only the pop-up menu and "<-" look at.
    void Supprimer1Click();
    void Editerletitre1Click();
    // A title edited in place and confirmed, before the node takes `text`.
    void treevEdited(DirectoryNode* node, const QString& text);
    void PopupMenu1Popup();
    void Trier1Click();
    void Droulerlarborescence1Click();
    void Refermerlarborescence1Click();
    void edep1Click();
    void Couper1Click();
    void Coller1Click();
    void N11Click();

    // Undo and redo of the tree's changes (tform1_undo.cpp): "Annuler" and "Rétablir" at the top
    // of the "A&rbre" menu (objects Annuler1 and Retablir1), greyed out while an entry is being
    // created or edited, whose fields have their own undo.
    void Annuler1Click();
    void Retablir1Click();

    // Find (tform1_find.cpp): the modeless find dialog, whose Tag is where the next step starts.
    // It is made when first asked for, so that the start does not pay for it.
    FindDialog* findDialog();
    void Chercher1Click();
    void FindDialog1Find();
    // "Rechercher dans les fiches…": the box that lists every entry whose title or any field
    // holds a text (entry_search_dialog.h); the entry taken is shown as a find hit.
    void Rechercherdanslesfiches1Click();

    // Dialling, hang-up, links and the call timer (tform1_contact.cpp).
    // The serial port a modem dial holds open until "R&accrocher"; none while no line is up.
    std::unique_ptr<ModemLine> PortHandle;
    void DialPhone(const QString& number);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void Raccrocher1Click();
    void COM11Click();
    void COM21Click();
    void COM31Click();
    void COM41Click();
    void Numroteur1Click();
    void BitBtn4Click();
    void Timer1Timer();

    // Access password (tform1_access.cpp). FormShow runs when the window is first shown, before
    // it becomes visible: false when the password was refused, the window then stays hidden and
    // the program ends as soon as its event loop runs.
    bool FormShow();
    void Motdepasse1Click();
    void setVisible(bool visible) override;

    // About box and help (tform1_help.cpp). The About box is the program entry's, made when
    // "I&nfos" first shows it (modally).
    QDialog* AboutBox = nullptr;
    // Makes the About box when "I&nfos" is first chosen, so that the start does not pay for it.
    std::function<QDialog*()> MakeAboutBox;
    void Infos1Click();
    void Aidr1Click();
    // Printing and clipboard export (tform1_output.cpp). A print job runs behind a modal
    // progress box; a print command met while a job is open is refused.
    void Imprimer1Click();
    void Imprimertout1Click();
    void ExportPressePapier1Click();

    // vCard import and export (tform1_vcard.cpp), on the same library as kalepo-cli. An import
    // adds the cards of a file to the directory on screen; an export writes the directory on
    // screen as one vCard file. Both run behind a progress box whose "Annuler" stops them with
    // nothing changed.
    FileDialogSettings VCardOpenDialog;
    FileDialogSettings VCardSaveDialog;
    void ImporterdescontactsvCard1Click();
    void ExporterenvCard1Click();

    // Two-way sync with a CardDAV address book (tform1_sync.cpp): "Synchroniser" (F5) and
    // "Compte de synchronisation…". The sync is kalepo-sync's, run in the background; the window
    // saves the directory first, saves nothing while it runs, then loads what it brought.
    void Synchroniser1Click();
    void Comptedesynchronisation1Click();
    // A sync is under way: a run of kalepo-sync, or a question between two runs.
    bool SyncInProgress() const;
    // For the close: a sync under way gets a few seconds to end, then is killed (it resumes at
    // the next run); its questions and report are dropped.
    void finishSyncForClose();
    // The last sync at the close, when the setting asks for it: bounded the same way, no box.
    void syncAtClose();
    // After a load: a sync when the setting asks for it.
    void syncAfterLoad();

private:
    void connectOutput();
    void connectVCard();
    ShownEntry entryOnScreen() const;
    // The title of the entry on screen: the title field's text, or the whole title of the shown
    // entry when the field holds only its start.
    QString titleOnScreen() const;
    void printLines(PrintSource& source);
    // The printer chosen in the last print dialog of this run (at first the system's default).
    std::unique_ptr<QPrinter> printer_;
    bool printing_ = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void connectEditing();
    void connectFileCommands();
    // "&Charger"'s steps, the file chosen by `choose` (nothing: the user gave up).
    void LoadDirectoryChosenBy(const std::function<std::optional<QString>()>& choose);
    // Connects each menu item to its command, run through RunCommand so that the error which
    // stops a command is shown.
    using Command = void (TForm1::*)();
    void connectCommands(std::initializer_list<std::pair<QAction*, Command>> commands);
    void connectTreeCommands();
    void connectUndo();
    // The undo items' texts and states, after a step or a change of editing mode.
    void refreshUndoItems();
    void walkSteps(bool back);
    // The tree's changes, each made as a step that "Annuler" takes back.
    DirectoryNode* addThroughSteps(DirectoryNode* parent, const std::string& title,
                                   std::unique_ptr<EntryRecord> record);
    void renameThroughSteps(DirectoryNode* node, const std::string& title);
    void pasteThroughSteps(const QModelIndex& target);
    void dropThroughSteps(DirectoryNode* dragged, DirectoryNode* destination);
    void connectFind();
    void connectSync();
    void syncBySetting(SyncCaller caller);
    void startSync(const SyncPlan& plan);
    void runSyncStep();
    void syncRunEnded();
    void askSyncPasswordAndRunAgain(const QString& prompt);
    void finishSync(const QString& statusText);
    void holdItemsForSync(bool hold);
    void showSyncReport(const QStringList& lines);
    SyncSession* sync_ = nullptr;
    // A node found: the tree takes the focus and shows it selected, its entry on screen.
    void showFoundNode(const DirectoryNode* node);
    void SessionEnding(QSessionManager& session);
    // The "&Modem" items and the port text each stands for in the settings file.
    QList<std::pair<QAction*, QString>> diallingWays() const;
    QList<QLineEdit*> entryFields() const;
    DirectoryNode* selectedNode() const;
    EntryFields fieldsOnScreen() const;
    void showFields(const EntryFields& fields);
    void clearShownEntry();
    void setAddCommandsEnabled(bool enabled);
    std::unique_ptr<EntryRecord> recordFromFields() const;
    void finishAdd(DirectoryNode* added);
    void showItemCount();
    void setCaptionFor(const QString& path);
    void ShowError(const QString& text);
    void ShowError(const char* utf8);

    // The window's tree is now the pair at `path` as `stamp` tells it (an empty path: no pair).
    void connectPair();
    void pairInStep(const QString& path, const PairStamp& stamp);
    // What a load found: a pair read only in part is told, and kept before it is written over.
    void notePairRead(const LoadedPair& loaded);
    // Writes the window's tree over the pair (unless, with `expected`, the pair is no longer
    // that one), keeping the former files first where they hold what the tree lacks.
    std::optional<PairStamp> writeOverPair(const PairStamp* expected);
    void keepBothVersions();
    void finishTitleEditInPlace();
    bool busyForReload() const;
    void reloadPair();

    DirectoryModel* model_ = nullptr;
    WindowChanges* changes_ = nullptr;
    UndoStack* undo_ = nullptr;
    QAction* undoItem_ = nullptr;
    QAction* redoItem_ = nullptr;
    PairWatcher* pairWatcher_ = nullptr;
    PairStamp stamp_;
    StampCompleter* stampCompleter_ = nullptr;
    // The pair on disk holds what the window's tree does not (read only in part, or damaged):
    // its files are kept under a side name before the next write over them.
    bool keepBeforeWriting_ = false;
    IniProfile settings_{QString()};
    QString programFolder_;
    bool placementRestored_ = false;
    bool shownOnce_ = false;
    // The entry on screen in browse and edit mode, so that an edit goes into it and nowhere else.
    bool showing_ = false;
    QPersistentModelIndex shownNode_;
    bool removing_ = false;

    // Contact actions, access password, About box and help.
    void connectContact();
    void connectAccess();
    void connectHelp();
    void dialField(const QLineEdit* field);
    bool accessAsked_ = false;
    HelpWindow* helpWindow_ = nullptr;

    // ---------------------------------------------------------------------------------------

private:
    FindDialog* FindDialog1 = nullptr; // see findDialog()
    void setUpLook();
    void setUpPictures();
    void setUpStatusBar();
    void setUpSizes();
    void setUpPopupMenu();
    void setUpKeys();
    void setUpDialogsAndTimer();
    void setUpCommands();

    std::array<QLabel*, 3> statusPanels_{};
    QPersistentModelIndex popupTarget_;
};

} // namespace kalepo
