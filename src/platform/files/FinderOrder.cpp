/*
 * Orders UTF-8 names with a QCollator that each thread builds on first use and then keeps.
 * finderLess compares a single pair directly, while sortInFinderOrder makes one sort key per text,
 * so that the collation work isn't repeated at every comparison.
 */
#include "platform/files/FinderOrder.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <numeric>

namespace lumivane {

namespace {

QCollator& collator() {
    thread_local QCollator made = [] {
        QLocale locale;
        // The C locale's collation knows no numeric mode.
        if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
        QCollator c(locale);
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return made;
}

QString text(std::string_view bytes) { return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())); }

}  // namespace

bool finderLess(std::string_view a, std::string_view b) { return collator().compare(text(a), text(b)) < 0; }

void sortInFinderOrder(std::vector<std::string>& texts) {
    if (texts.size() < 2) return;
    QCollator& c = collator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const std::string& t : texts) keys.push_back(c.sortKey(text(t)));
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Indices are sorted, not texts, so keys[i] keeps belonging to texts[i]: "Take 10", "take 2"
    // gives the order 1, 0.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return keys[x].compare(keys[y]) < 0; });
    std::vector<std::string> sorted;
    sorted.reserve(texts.size());
    // Each index occurs once in order, so no text is moved from twice.
    for (std::size_t i : order) sorted.push_back(std::move(texts[i]));
    texts = std::move(sorted);
}

}  // namespace lumivane
