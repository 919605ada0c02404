/*
 * Turns a "description|patterns" filter into QFileDialog name filters by walking the parts two at
 * a time, cleaning each pattern list and appending it in brackets to its description.
 */
#include "platform/file_filter.h"

namespace kalepo {

QStringList NameFiltersFromPairs(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Splitting an empty text still gives one empty part, which would otherwise become " (*)".
    if (filter.isEmpty())
        return result;
    // Example: "Text|*.txt;*.*|All" gives "Text (*.txt *)" and, the last description having no
    // patterns, "All (*)".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QStringList patterns;
        if (i + 1 < parts.size())
            patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            // "*.*" means every file there, also names without a dot; here it would not.
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        }
        // Patterns of blanks alone between semicolons trim to empty and are dropped here.
        patterns.removeAll(QString());
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        result << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                      QLatin1Char(')');
    }
    return result;
}

} // namespace kalepo
