#pragma once
// The system's print queue (CUPS): a finished document is handed to it as one job, or not at
// all. A print job is laid out into a spool file of our own first and given to the queue only
// once it is whole, so a job cancelled while it is laid out never reaches the printer, and a
// queue that refuses the job, or a print service that is not there, is told back to the user
// with the print system's own words instead of passing unseen.

#include <QString>
#include <QStringList>

#include <optional>

class QPrinter;

namespace kalepo {

// What the print dialog chose for the job, in the queue's terms.
struct QueueJobSettings {
    QString printer;           // the queue's name, without an instance ("bureau", not "bureau/a")
    QString title;             // the job's document name, as the queue lists it
    QStringList optionPairs{}; // name, value, name, value… (media, copies, sides…)
};

// The settings of a job on the printer the dialog chose.
QueueJobSettings QueueSettingsOf(const QPrinter& printer);

// Hands the PDF file to the queue as one job. Nothing when the queue took it; otherwise the
// print system's text of why not (the queue refuses jobs, the print service cannot be reached,
// no such queue).
std::optional<QString> SubmitToPrintQueue(const QString& pdfPath, const QueueJobSettings& job);

} // namespace kalepo
