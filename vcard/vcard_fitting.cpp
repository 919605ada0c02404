/*
 * Fits a card's text into an entry one step at a time (code page, control characters, capacity),
 * each helper adding a Change to the caller's list only when its step altered something.
 */
#include "vcard_fitting.h"

#include "vcard_text.h"

namespace kalepo::vcard {

Change Noted(Change::Kind kind, std::string_view label, std::size_t count, std::size_t capacity,
             std::string labels) {
    return {kind, label, count, capacity, std::move(labels)};
}

void Converted(std::string_view utf8, std::string_view label, std::vector<Change>& changes,
               std::string& out) {
    // Only a conversion that replaced characters is noted, with the number replaced; text that
    // converted as it stood adds no Change.
    if (const std::size_t replaced = ToCodePage(utf8, out); replaced > 0)
        changes.push_back(Noted(Change::Replaced, label, replaced));
}

std::string Converted(std::string_view utf8, std::string_view label, std::vector<Change>& changes) {
    std::string out;
    Converted(utf8, label, changes, out);
    return out;
}

void WithoutControls(std::string& bytes, TextShape shape, std::string_view label,
                     std::vector<Change>& changes) {
    const ControlsCleaned cleaned = CleanControls(bytes, shape);
    // Line breaks, tabs and other controls are noted apart, each with its own count.
    if (cleaned.lineBreaks > 0)
        changes.push_back(Noted(Change::LineBreaks, label, cleaned.lineBreaks));
    if (cleaned.tabs > 0)
        changes.push_back(Noted(Change::Tabs, label, cleaned.tabs));
    if (cleaned.removed > 0)
        changes.push_back(Noted(Change::Controls, label, cleaned.removed));
}

void CutTo(std::string& bytes, std::size_t capacity, std::string_view label,
           std::vector<Change>& changes) {
    if (bytes.size() <= capacity)
        return;
    // Noted before the resize so the Change keeps the full length: 300 bytes into a capacity of
    // 255 report 300 and 255.
    changes.push_back(Noted(Change::Cut, label, bytes.size(), capacity));
    bytes.resize(capacity);
}

} // namespace kalepo::vcard
