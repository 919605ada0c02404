// Two-way sync of the directory on screen with a CardDAV address book. The sync itself is
// kalepo-sync's, the program kalepo-cli runs for "sync": the window starts it in the background
// and stays free, hands it the password through a pipe, answers its questions with the user
// (a certificate to trust, a password typed again, deletions to allow, a first sync into a
// directory), then loads what it brought as it loads any other program's save.
//
// While a sync runs the window saves nothing: the sync holds the pair's folder, and "&Sauver",
// "Sau&ver sous", "&Charger" and "&Nouveau" are greyed. The tree may still be changed; such
// changes are not loaded over when the sync ends, and the next save asks what to do with them,
// as it does for any other program's save.

#include "mainwindow/tform1.h"
#include "platform/path_text.h"

#include "mainwindow/import_report_dialog.h"
#include "mainwindow/pair_watcher.h"
#include "mainwindow/sync_account_dialog.h"
#include "mainwindow/sync_secret_store.h"
#include "mainwindow/sync_session.h"
#include "sync/sync_state.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <fstream>
#include <iterator>

namespace kalepo {

namespace {

// The close waits this long for a sync, then kills it: it resumes at the next run.
constexpr int kCloseWaitMs = 5000;
constexpr int kMinuteMs = 60'000;
constexpr int kModalRetryMs = 250;

const QString kSaveFirst =
    QStringLiteral("Enregistrez d'abord le répertoire (Sauver sous) : la synchronisation le "
                   "garde sous son nom.");
const QString kGivenUp = QStringLiteral("Synchronisation abandonnée : rien n'a été changé");

// The account kalepo-sync keeps beside the pair; empty where it has never synced. The state is
// only ever replaced whole, and the account lives in the state file, not its journal: it is read
// without the folder's lock, which a sync of another program may hold for long.
sync::Account AccountOfDirectory(const QString& outline) {
    const std::string path = sync::SyncStatePath(PathBytes(outline));
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    try {
        return sync::DecodeSyncState(text, path).state.account;
    } catch (const sync::SyncError& error) {
        throw CommandError(QString::fromUtf8(error.what()));
    }
}

} // namespace

void TForm1::connectSync() {
    sync_ = new SyncSession(this);
    connectCommands({
        {ui.Synchroniser1, &TForm1::Synchroniser1Click},
        {ui.Comptedesynchronisation1, &TForm1::Comptedesynchronisation1Click},
    });
    // Queued: the next run or question starts once the process's own signal is over.
    connect(sync_->runner, &SyncRunner::ended, this, &TForm1::syncRunEnded, Qt::QueuedConnection);
    connect(&sync_->periodic, &QTimer::timeout, this, [this] { syncBySetting(SyncCaller::Timer); });
    // The settings are read, and the automatic syncs begin, once the creation step has loaded
    // the directory and the access password (if any) has let the window show.
    sync_->firstShown = [this] {
        sync_->autoSync = ReadAutoSync(settings_);
        if (sync_->autoSync.minutes > 0)
            sync_->periodic.start(sync_->autoSync.minutes * kMinuteMs);
        syncAfterLoad();
    };
    installEventFilter(sync_);
}

bool TForm1::SyncInProgress() const {
    return sync_ && sync_->plan.has_value();
}

void TForm1::Synchroniser1Click() {
    if (SyncInProgress())
        return;
    if (CurrentFile.isEmpty()) {
        Dialogs().notice(MessageKind::Information, kSaveFirst);
        return;
    }
    const sync::Account account = AccountOfDirectory(CurrentFile);
    if (account.url.empty()) {
        Comptedesynchronisation1Click();
        return;
    }
    SyncPlan plan;
    plan.url = QString::fromStdString(account.url);
    plan.user = QString::fromStdString(account.user);
    startSync(plan);
}

void TForm1::Comptedesynchronisation1Click() {
    if (SyncInProgress())
        return;
    if (CurrentFile.isEmpty()) {
        Dialogs().notice(MessageKind::Information, kSaveFirst);
        return;
    }
    const sync::Account kept = AccountOfDirectory(CurrentFile);
    SyncAccountChoice current;
    current.url = QString::fromStdString(kept.url);
    current.user = QString::fromStdString(kept.user);
    current.autoSync = sync_->autoSync;
    const bool passwordKnown =
        !kept.url.empty() &&
        sync_->passwords.contains(SyncSession::PasswordKey(current.url, current.user));
    auto* box = new SyncAccountDialog(current, passwordKnown, SecretStoreAvailable(), this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    const QString currentKey = SyncSession::PasswordKey(current.url, current.user);
    box->offerAddressBooks({SyncProgram(), CurrentFile, sync_->passwords.value(currentKey)});
    const QString outline = CurrentFile;
    connect(box, &QDialog::accepted, this, [this, box, current, currentKey, outline] {
        const SyncAccountChoice chosen = box->choice();
        if (chosen.autoSync != sync_->autoSync) {
            sync_->autoSync = chosen.autoSync;
            sync_->periodic.stop();
            if (chosen.autoSync.minutes > 0)
                sync_->periodic.start(chosen.autoSync.minutes * kMinuteMs);
            if (!settings_.write(AutoSyncChanges(chosen.autoSync)))
                ShowError(QStringLiteral("Impossible d'écrire dans %1").arg(settings_.path()));
        }
        QString password = chosen.password;
        // A book chosen from the list of the same account: the password known for the account
        // is the book's too.
        if (password.isEmpty() && chosen.address == current.url && chosen.user == current.user)
            password = sync_->passwords.value(currentKey);
        if (!password.isEmpty())
            sync_->passwords.insert(SyncSession::PasswordKey(chosen.url, chosen.user), password);
        if (outline != CurrentFile || SyncInProgress())
            return; // another directory came meanwhile: its account is not this one
        SyncPlan plan;
        plan.url = chosen.url;
        plan.user = chosen.user;
        plan.newAccount = chosen.url != current.url || chosen.user != current.user;
        plan.firstSync = plan.newAccount;
        plan.keepPassword = chosen.keepPassword;
        RunCommand([this, &plan] { startSync(plan); });
    });
    // Window-modal, without a loop of its own: a sync's end and a reload wait for it to close.
    box->open();
}

void TForm1::syncAfterLoad() {
    // After the load's own command is over, so that a question never comes in the middle of it.
    QTimer::singleShot(0, this, [this] { syncBySetting(SyncCaller::AfterLoad); });
}

void TForm1::syncBySetting(SyncCaller caller) {
    const bool wanted =
        caller == SyncCaller::AfterLoad ? sync_->autoSync.afterLoad : sync_->autoSync.minutes > 0;
    if (!wanted || CurrentFile.isEmpty() || SyncInProgress() || !isVisible())
        return;
    // Never in the middle of the user's work: the next turn of the timer comes soon enough.
    if (caller == SyncCaller::Timer && busyForReload())
        return;
    const bool ran = RunCommand([this, caller] {
        const sync::Account account = AccountOfDirectory(CurrentFile);
        if (account.url.empty())
            return; // never synced: the user sets the account first
        SyncPlan plan;
        plan.caller = caller;
        plan.url = QString::fromStdString(account.url);
        plan.user = QString::fromStdString(account.user);
        startSync(plan);
    });
    if (!ran)
        sync_->periodic.stop(); // an error box every few minutes would be worse than none
}

void TForm1::startSync(const SyncPlan& plan) {
    // What the window holds goes to the pair first, by the automatic save's rules: the sync
    // works on the pair, and brings back into the window only what is there.
    const QString outline = CurrentFile;
    if (!SavePair(SaveOccasion::Automatic) || CurrentFile != outline)
        return; // the user went back, or kept the window's version beside as another pair
    sync_->program = SyncProgram();
    if (sync_->program.isEmpty())
        throw CommandError(
            QStringLiteral("Programme de synchronisation introuvable (kalepo-sync)"));
    sync_->plan = plan;
    holdItemsForSync(true);
    // Its own writes are not another program's: the pair is looked at once it is done.
    pairWatcher_->watch(QString());
    runSyncStep();
}

void TForm1::runSyncStep() {
    const SyncPlan& plan = *sync_->plan;
    SyncRequest request;
    request.outline = CurrentFile;
    if (plan.newAccount) {
        request.url = plan.url;
        request.user = plan.user;
    }
    const auto known = sync_->passwords.constFind(SyncSession::PasswordKey(plan.url, plan.user));
    if (known != sync_->passwords.constEnd())
        request.password = *known;
    request.trustedCertificate = plan.trustedCertificate;
    request.dryRun = plan.firstSync;
    request.allowDeletions = plan.allowDeletions;
    sync_->runner->start(sync_->program, request);
}

void TForm1::syncRunEnded() {
    if (!sync_->plan)
        return; // ended for the close
    if (QApplication::activeModalWidget()) {
        // A box or a dialog is open (the user's, or the close's question): the sync's own
        // questions and report wait for it, rather than come on top of it.
        QTimer::singleShot(kModalRetryMs, this, &TForm1::syncRunEnded);
        return;
    }
    SyncPlan& plan = *sync_->plan;
    const SyncOutcome outcome = sync_->runner->outcome();
    const bool dryRun = sync_->runner->request().dryRun;
    const bool mayAsk = plan.caller != SyncCaller::Timer;
    const QString key = SyncSession::PasswordKey(plan.url, plan.user);
    switch (outcome.end) {
    case SyncEnd::Cancelled:
        finishSync(QStringLiteral("Synchronisation annulée"));
        return;
    case SyncEnd::NoPassword:
        if (!mayAsk) {
            finishSync(QStringLiteral("Synchronisation : mot de passe à donner (Synchroniser)"));
            return;
        }
        askSyncPasswordAndRunAgain(PasswordPrompt(plan.user, plan.url));
        return;
    case SyncEnd::PasswordRefused:
        sync_->passwords.remove(key);
        // Asked once more, never in a loop.
        if (mayAsk && !plan.passwordAskedAgain) {
            plan.passwordAskedAgain = true;
            askSyncPasswordAndRunAgain(PasswordRefusedPrompt(plan.user, plan.url));
            return;
        }
        break;
    case SyncEnd::CertificateRefused:
        if (!mayAsk || outcome.certificateSha256 == plan.trustedCertificate)
            break;
        if (Dialogs().question(MessageKind::Confirmation, CertificateQuestion(outcome)) ==
            Answer::No) {
            finishSync(kGivenUp);
            return;
        }
        plan.trustedCertificate = outcome.certificateSha256;
        runSyncStep();
        return;
    case SyncEnd::DeletionsStopped:
        if (!mayAsk || plan.allowDeletions)
            break;
        if (Dialogs().question(MessageKind::Confirmation, DeletionQuestion(outcome)) ==
            Answer::No) {
            finishSync(kGivenUp);
            return;
        }
        plan.allowDeletions = true;
        runSyncStep();
        return;
    case SyncEnd::Synced:
    case SyncEnd::ConflictsKept:
        if (dryRun) {
            // The first sync into a directory from an address book that already holds cards
            // says what it will bring before it brings it.
            plan.firstSync = false;
            if (DryRunChangesEntries(outcome.lines) &&
                Dialogs().question(MessageKind::Confirmation, FirstSyncQuestion(outcome.lines)) ==
                    Answer::No) {
                finishSync(kGivenUp);
                return;
            }
            runSyncStep();
            return;
        } else {
            const auto known = sync_->passwords.constFind(key);
            if (plan.keepPassword && known != sync_->passwords.constEnd())
                KeepInSecretStore(plan.url, plan.user, *known, this, [this](bool kept) {
                    if (!kept)
                        setStatusPanelText(0, QStringLiteral("Le mot de passe n'a pas pu être "
                                                             "gardé dans le trousseau"));
                });
            const bool report =
                plan.caller == SyncCaller::User || outcome.end == SyncEnd::ConflictsKept;
            finishSync(QStringLiteral("Synchronisation terminée"));
            if (report)
                showSyncReport(outcome.lines);
        }
        return;
    case SyncEnd::Failed:
        break;
    }
    // Stopped where the user cannot or will not answer: told in a box to whoever asked, in the
    // status bar when the timer started it.
    const QString& reason = outcome.message;
    finishSync(QStringLiteral("Synchronisation impossible : ") + reason.section('\n', 0, 0));
    if (mayAsk)
        ShowError(reason);
}

void TForm1::askSyncPasswordAndRunAgain(const QString& prompt) {
    const QString typed =
        Dialogs().inputBox(QStringLiteral("Synchronisation"), prompt, QString(), InputEcho::Masked);
    if (typed.isEmpty()) {
        finishSync(kGivenUp);
        return;
    }
    const SyncPlan& plan = *sync_->plan;
    sync_->passwords.insert(SyncSession::PasswordKey(plan.url, plan.user), typed);
    runSyncStep();
}

void TForm1::finishSync(const QString& statusText) {
    sync_->plan.reset();
    holdItemsForSync(false);
    pairWatcher_->watch(CurrentFile);
    // What the sync brought comes in now, keeping what was open and chosen; or, while the user is
    // busy, once done; never over changes made in the window meanwhile, which the status bar
    // then tells of (the next save asks what to do).
    setStatusPanelText(0, statusText);
    PairMayHaveChanged();
    if (!ChangedInWindow())
        setStatusPanelText(0, statusText);
}

void TForm1::finishSyncForClose() {
    if (!SyncInProgress())
        return;
    setStatusPanelText(0, QStringLiteral("Fin de la synchronisation…"));
    sync_->runner->finishWithin(kCloseWaitMs);
    sync_->plan.reset();
    holdItemsForSync(false);
    pairWatcher_->watch(CurrentFile);
}

void TForm1::syncAtClose() {
    if (!sync_ || !sync_->autoSync.atClose || CurrentFile.isEmpty())
        return;
    sync::Account account;
    try {
        account = AccountOfDirectory(CurrentFile);
    } catch (const CommandError&) {
        return; // the close says nothing of it: the next "Synchroniser" will
    }
    const QString program = SyncProgram();
    if (account.url.empty() || program.isEmpty())
        return;
    SyncRequest request;
    request.outline = CurrentFile;
    const auto known = sync_->passwords.constFind(SyncSession::PasswordKey(
        QString::fromStdString(account.url), QString::fromStdString(account.user)));
    if (known != sync_->passwords.constEnd())
        request.password = *known;
    setStatusPanelText(0, QStringLiteral("Synchronisation…"));
    SyncRunner last;
    last.start(program, request);
    last.finishWithin(kCloseWaitMs);
}

void TForm1::holdItemsForSync(bool hold) {
    if (hold) {
        for (QAction* item : {ui.Sauver1, ui.Sauversous1, ui.Charger1, ui.Nouveau1,
                              ui.Synchroniser1, ui.Comptedesynchronisation1}) {
            sync_->heldItems.append({item, item->isEnabled()});
            item->setEnabled(false);
        }
    } else {
        for (const auto& [item, enabled] : std::exchange(sync_->heldItems, {}))
            item->setEnabled(enabled);
    }
    if (!sync_->progress && hold) {
        // In the status bar, beside the item count: the window stays free while it runs.
        auto* progress = new QWidget(ui.sb1);
        progress->setObjectName(QStringLiteral("syncProgress"));
        auto* label = new QLabel(QStringLiteral("Synchronisation…"), progress);
        auto* cancel = new QToolButton(progress);
        cancel->setObjectName(QStringLiteral("syncCancel"));
        cancel->setText(QStringLiteral("Annuler"));
        cancel->setAutoRaise(true);
        cancel->setStatusTip(QStringLiteral("Arrêter la synchronisation : elle reprendra où elle "
                                            "en était à la prochaine"));
        connect(cancel, &QToolButton::clicked, sync_->runner, &SyncRunner::cancel);
        auto* layout = new QHBoxLayout(progress);
        layout->setContentsMargins(4, 0, 0, 0);
        layout->addWidget(label);
        layout->addWidget(cancel);
        ui.sb1->addWidget(progress);
        sync_->progress = progress;
    }
    if (sync_->progress)
        sync_->progress->setVisible(hold);
}

void TForm1::showSyncReport(const QStringList& lines) {
    // Modeless, as the import's report: the tree stays at hand beside it.
    auto* report = new ImportReportDialog(lines, this);
    report->setObjectName(QStringLiteral("syncReport"));
    report->setWindowTitle(QStringLiteral("Synchronisation"));
    report->show();
    report->raise();
    report->activateWindow();
}

} // namespace kalepo
