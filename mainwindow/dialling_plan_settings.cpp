/*
 * Reads the search's country code and trunk prefix from the settings, falling back to a default
 * DiallingPlan's values, and keeps each as its digits only.
 */
#include "mainwindow/dialling_plan_settings.h"

namespace kalepo {

namespace {

// Keeps ASCII digits only, so "+33" gives "33" and a value without any gives an empty string.
std::string DigitsOf(const QString& value) {
    std::string digits;
    for (const QChar c : value) {
        if (c >= u'0' && c <= u'9')
            digits += static_cast<char>(c.unicode());
    }
    return digits;
}

} // namespace

DiallingPlan ReadDiallingPlan(const IniProfile& settings) {
    const DiallingPlan france;
    DiallingPlan plan;
    plan.countryCode = DigitsOf(settings.readString(kSearchSection, QStringLiteral("Pays"),
                                                    QString::fromStdString(france.countryCode)));
    plan.trunkPrefix = DigitsOf(settings.readString(kSearchSection, QStringLiteral("Prefixe"),
                                                    QString::fromStdString(france.trunkPrefix)));
    return plan;
}

} // namespace kalepo
